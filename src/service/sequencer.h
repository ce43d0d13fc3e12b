#pragma once

#include "base/seqs.h"

// The one pending next sequence id; the first request wins.
class clSequencer {
public:
    clSequencer() {}
    virtual ~clSequencer() {}

    emSeqId getSeqId() const { return m_seq_id; }
    // Writes id when hallways is true or no id is pending.
    void setSeqId(emSeqId id, bool hallways)
    {
        if (hallways || m_seq_id == SEQ_ID_NOTHING) {
            m_seq_id = id;
        }
    }
    void clearSeq() { m_seq_id = SEQ_ID_NOTHING; }

private:
    emSeqId m_seq_id = SEQ_ID_NOTHING;
};
