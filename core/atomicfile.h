#pragma once

#include "resultcodes.h"

#include <QByteArray>
#include <QString>

class QDateTime;
class QIODevice;

// The one way this program replaces a file. The new content goes to a
// temporary file beside the target (see isTemporaryName), is flushed and synced,
// and only then renamed over the target; on any failure the temporary file is
// dropped and the old file stays byte for byte as it was. A target that is a
// symbolic link, dangling or not, is refused: a link planted in the working
// folder must never let a save change a file elsewhere. Likewise a path, relative
// or absolute, whose folder resolves outside the working folder (a linked folder
// on the way, ".."). Deletions and moves go through the same checks. Failures
// log an "F" line with the path and return false.
namespace AtomicFile {

bool write(const QString& path, const QByteArray& bytes);

// Streams the source's bytes into the target the same way.
bool copy(const QString& sourcePath, const QString& targetPath);
// The same from a source already open for reading, read from where it stands.
bool copy(QIODevice& source, const QString& targetPath);

// A copy to a file the trainer chose in a file dialog (an export), which may
// lie anywhere; it is still never written through a link.
bool copyToChosenFile(const QString& sourcePath, const QString& targetPath);

// Deletes the file. False when there is none, when it is refused (a link, a
// file outside the working folder) or cannot be removed.
bool remove(const QString& path);

// Renames the source over the target in one step (the target holds the old
// file or the new one, never neither); both must pass the checks.
bool move(const QString& sourcePath, const QString& targetPath);

// True when the path names a symbolic link (a dangling one included).
bool isLink(const QString& path);

// Keeps a copy of a file the program could not read before anything replaces
// it: "<path>.bad", or "<path>.bad2", "<path>.bad3", ... when that name is taken,
// so that a kept copy is never overwritten and each broken file is kept. A file
// whose bytes equal a kept copy's gets no second one. Returns the path of the
// copy (new or the equal one); empty, logged, when none could be made.
QString keepBrokenCopy(const QString& path);

// Before a save replaces a file that the load could not read whole (unreadPath;
// empty when it read whole), a copy of that file must be kept: copyPath holds
// it once made. The copy is tried when none is kept yet, the save's target is
// that file and it is still there. Result::Done when this call made the copy,
// Result::NothingToDo when none was needed (or one is kept already),
// Result::Failed while no copy can be made: the save must not go on.
TResult keepCopyBeforeReplacing(const QString& targetPath, const QString& unreadPath, QString& copyPath);

// Whether a file name is one of the temporary names a replace writes to before
// its rename (".~<target name>.<6 letters or digits>.saving"): a crash in
// between leaves such a file, complete or not, which no folder listing may take
// for a real one.
bool isTemporaryName(const QString& fileName);

// Removes the files of such names in the folder (and its subfolders when asked)
// last written before the given moment, each logged; links and real files are
// never touched. Returns how many were removed.
int removeLeftovers(const QString& folder, const QDateTime& before, bool bSubfolders = false);

} // namespace AtomicFile
