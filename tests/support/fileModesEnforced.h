#ifndef FILEMODESENFORCED_H
#define FILEMODESENFORCED_H

// While it lives, file modes hold for the calling thread even when it runs
// as root: the capabilities that let root read and write any file are left
// out of the thread's effective set. Threads started meanwhile keep the
// reduced set for their whole life. Restored on destruction. Lets a test make
// a file truly unreadable or a folder truly unwritable with chmod.
class FileModesEnforced
{
public:
    FileModesEnforced();
    ~FileModesEnforced();

    FileModesEnforced(const FileModesEnforced &) = delete;
    FileModesEnforced &operator=(const FileModesEnforced &) = delete;

    // False when the capabilities could not be changed (then modes may not hold for root).
    bool isActive() const { return active; }

private:
    bool active = false;
    unsigned int savedEffective = 0;
};

#endif // FILEMODESENFORCED_H
