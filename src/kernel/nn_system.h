#pragma once

#include <memory>

#include "nn/nnobject.h"
#include "nn/nnobjectmeasure.h"

// The graphics library's working memory and configuration: the 512-matrix
// stack for node palettes, the standard-shader configuration with its
// manager for 1,024 profiles, and the frame's draw counters. Made once
// after the window and GL exist.
class clNNSystem {
public:
    static const int MATRIX_STACK_SIZE = 512;
    static const int SHADER_PROFILE_MAX = 1024;

    clNNSystem();
    virtual ~clNNSystem();
    clNNSystem(const clNNSystem&) = delete;
    clNNSystem& operator=(const clNNSystem&) = delete;

    NNS_MATRIXSTACK* getMatrixPalette() { return &m_matrix_stack; }
    const NNS_MATRIXSTACK* getMatrixPalette() const { return &m_matrix_stack; }
    void resetMatrixPalette();

    void startObjectMeasure();
    void endObjectMeasure();
    NNS_OBJECT_MEASURE* getNowObjectMeasure() { return &m_measure; }
    const NNS_OBJECT_MEASURE* getNowObjectMeasure() const { return &m_measure; }
    // The counters of the last complete frame.
    const NNS_OBJECT_MEASURE& getObjectMeasure() const { return m_old_measure; }

    void initGLState();
    void initGLTextureState();

private:
    NNS_MATRIXSTACK m_matrix_stack;
    std::unique_ptr<NNS_MATRIX[]> m_matrix_buff;
    std::unique_ptr<unsigned char[]> m_shader_work;
    NNS_OBJECT_MEASURE m_measure;
    NNS_OBJECT_MEASURE m_old_measure;
};
