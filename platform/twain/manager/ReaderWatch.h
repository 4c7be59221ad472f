// The threads a backend starts to read a frame. SANE's thread helper ends a
// reader by cancelling it asynchronously; a cancel that lands while the reader
// is inside the allocator (taking its buffer at the start of the frame, giving
// it back at the end) leaves the allocator's lock held, and the reader then
// hangs in its own exit, and with it the join in the backend's cancel. So the
// backend is let end its readers only while each has ended already or waits
// in a system call, where a cancel interrupts nothing half done.
//
// Readers are found as the threads that appear during the start of the frame
// and carry the name of the thread that started it (threads inherit it).
#pragma once

#include <chrono>
#include <vector>

namespace twain_manager {

class ReaderWatch {
public:
    using Tasks = std::vector<int>;

    // The threads of the process named as the calling thread, itself included.
    static Tasks Named();

    // After the start of a frame: the named threads that were not there before.
    void Started(const Tasks& before);

    enum class Next {
        Read,    // the read may end the frame, and the backend then ends its reader
        Cancel,  // the backend ends its reader now
    };
    // Waits until every reader has ended or waits in a system call: before a
    // read, only in a write, so that its data still waits in the pipe and the
    // read cannot end the frame while the reader runs on; before a cancel, in
    // any call but the allocator's own. A reader that gets there within the
    // wait is watched further; one that does not is let go.
    void WaitQuiet(Next next, std::chrono::milliseconds wait);

    bool Watching() const { return !m_readers.empty(); }

private:
    Tasks m_readers;
};

}  // namespace twain_manager
