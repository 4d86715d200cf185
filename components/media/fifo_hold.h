#pragma once
// Holds a FIFO open for reading and writing, which on Linux never blocks and makes it a FIFO
// with a writer: a reader's open of it returns at once while it is held, and once no writer is
// left, a reader's blocked read ends. Nothing is ever read or written through it. Any other kind
// of file (or none) is not opened at all.

#include <string>

class FIFOHold {
public:
    explicit FIFOHold(const std::string& path);
    ~FIFOHold();
    FIFOHold(const FIFOHold&) = delete;
    FIFOHold& operator=(const FIFOHold&) = delete;

private:
    int m_fd = -1;
};
