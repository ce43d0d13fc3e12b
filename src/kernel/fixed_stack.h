#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A stack of the free blocks of a fixed array of N-byte blocks, for classes
// that take their memory from a pool of their own: taking and giving back a
// block is one array access, and nothing comes from the heap after
// construction.
template <size_t N>
class teFixedStack {
public:
    struct stBuffer {
        alignas(std::max_align_t) unsigned char m_data[N];
    };

    explicit teFixedStack(int hmax)
        : m_max(hmax > 0 ? hmax : 0), m_buffer(new stBuffer[size_t(m_max)]), m_stack(new void*[size_t(m_max)]),
          m_index(m_max)
    {
        for (int i = 0; i < m_max; ++i) {
            m_stack[size_t(i)] = &m_buffer[size_t(i)];
        }
    }
    virtual ~teFixedStack() {}
    teFixedStack(const teFixedStack&) = delete;
    teFixedStack& operator=(const teFixedStack&) = delete;

    // A free block; null when none is left.
    void* pop()
    {
        if (m_index < 1) {
            return nullptr;
        }
        return m_stack[size_t(--m_index)];
    }
    // Gives a block back; a block past the count, or one not of this pool,
    // is refused.
    bool push(void* hblock)
    {
        const uintptr_t b = reinterpret_cast<uintptr_t>(hblock);
        const uintptr_t first = reinterpret_cast<uintptr_t>(m_buffer.get());
        if (m_index >= m_max || b < first || b >= first + sizeof(stBuffer) * size_t(m_max) ||
            (b - first) % sizeof(stBuffer) != 0) {
            return false;
        }
        m_stack[size_t(m_index++)] = hblock;
        return true;
    }
    int getIndex() const { return m_index; }
    int getMax() const { return m_max; }

private:
    const int m_max;
    std::unique_ptr<stBuffer[]> m_buffer;
    std::unique_ptr<void*[]> m_stack;
    int m_index;
};
