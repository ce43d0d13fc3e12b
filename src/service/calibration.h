#pragma once

#include <memory>

// Captures the raw steering and pedal values of both handles from the I/O
// board, and stores them as the input calibration when the start button is
// held in the frame it is made.
class clCalibration {
public:
    clCalibration();
    ~clCalibration();
    void draw() {}

    class clPimpl;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};
