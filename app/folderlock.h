#pragma once

#include <QLockFile>
#include <QString>

// One instance of the program per working folder: two instances on one folder
// would overwrite each other's stored changes and truncate each other's logs.
// The lock is a file in the working folder, taken before anything else is
// written there and given up when the object goes. A lock left by an instance
// that was killed is stale and taken over.
class FolderLock
{
public:
    FolderLock();

    // False only when another running instance holds the folder. A folder that
    // cannot be written at all is not refused: nothing can be overwritten there.
    bool claim();

    // Says in a message box that the program already runs on this folder. Needs
    // the application object; writes nothing.
    static void showAlreadyRunning();

    static const char* const kFileName;

private:
    QLockFile oLock;
};
