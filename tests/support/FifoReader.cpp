/*
 * Opens the FIFO for reading without waiting for a writer, then opens a write end of its own and
 * reads on a thread until every writer, that one last, is closed by Finish.
 */
#include "FifoReader.h"

#include <fcntl.h>
#include <unistd.h>

FifoReader::FifoReader(const std::filesystem::path& fifo)
{
    m_read = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_keep = m_read < 0 ? -1 : ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (m_keep < 0) {
        return;
    }
    ::fcntl(m_read, F_SETFL, ::fcntl(m_read, F_GETFL) & ~O_NONBLOCK);
    m_thread = std::thread([this] {
        char buffer[65536];
        ssize_t got = 0;
        while ((got = ::read(m_read, buffer, sizeof buffer)) > 0) {
            m_received.append(buffer, static_cast<std::size_t>(got));
        }
    });
}

FifoReader::~FifoReader()
{
    Finish();
    if (m_read >= 0) {
        ::close(m_read);
    }
}

std::string FifoReader::Finish()
{
    if (m_keep >= 0) {
        ::close(m_keep);
        m_keep = -1;
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return m_received;
}
