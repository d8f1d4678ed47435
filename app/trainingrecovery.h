#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// A training with unsaved runs when the program is ended without a question
// (a shutdown, a logout, kill): the close button would have offered to save
// it, so it is written to a file of its own in the trainings folder, never over
// the file it came from, and the next start names that file to the trainer. A
// note beside it (kNoteName) holds the names until the trainer has closed the
// message that tells them.
namespace TrainingRecovery {

// Writes the training when it has unsaved changes and runs. Returns the path
// written; empty when nothing needed saving or the save failed (logged).
QString saveUnsaved();

// The files saved so and not yet told, as absolute paths.
QStringList savedFiles();

// Says where the saved files are in a message box over the parent. The note
// goes only once the box is closed: a start ended before names them again.
void tellSaved(QWidget* pParent);

extern const char* const kNoteName;

} // namespace TrainingRecovery
