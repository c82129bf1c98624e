// Reads a FIFO on a thread of its own while a test writes into it. The FIFO
// always has a reader, so a writer never waits for one, and Finish never
// waits forever: it also returns when the FIFO was replaced by another file
// and nothing ever came.
#pragma once

#include <filesystem>
#include <string>
#include <thread>

class FifoReader {
public:
    explicit FifoReader(const std::filesystem::path& fifo);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // Everything written into the FIFO until now, once its writers are gone.
    std::string Finish();

private:
    int m_read = -1;
    int m_keep = -1; // a writer of our own, so that reads wait instead of ending
    std::string m_received;
    std::thread m_thread;
};
