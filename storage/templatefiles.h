#pragma once

#include <QDir>
#include <QString>
#include <QVector>

class TemplateParams;

// The template files of the templates folder: their names, the list of them,
// and saving, reading and deleting one; also the template's picture. Only
// files: the template editor asks the user and shows every message.
class TemplateFiles
{
public:
    // One readable template file: the name stored inside it and its path.
    struct TEntry {
        QString name;
        QString path;
    };

    // Makes the folder when it is missing.
    explicit TemplateFiles(const QString& folder);

    // File base name of a template name: ASCII letters and digits and other
    // letters or numbers stay, anything else becomes "_"; when something was
    // replaced, or the name had to be cut to a file name's length, the name's
    // CRC-16 (qChecksum of its UTF-8 bytes) is appended in hex.
    static QString fileName(const QString& templateName);

    // The files that hold a named template, by file name ignoring case; the
    // listing never puts the settings stored in a file into force.
    QVector<TEntry> list();
    // Whether a template of exactly that name is stored in its file.
    bool contains(const QString& templateName);
    // Writes the template as the template name's file (see findFile); *pPath
    // (when given) is the file's path, also when the write failed.
    bool save(TemplateParams& oTemplate, const QString& templateName, QString* pPath = nullptr);
    // Reads a template file; bApplySettings puts its units and display
    // settings into force.
    static bool read(const QString& path, TemplateParams& oTemplate, bool bApplySettings);
    // Deletes a template file of this folder.
    bool remove(const QString& path);

    // Takes a changed picture: an empty file drops it, any other is copied in.
    // The previous picture file stays on disk: saved templates and trainings
    // may name it. False (the template unchanged) when the copy failed.
    static bool changePicture(TemplateParams& oTemplate, const QString& pictureFile);

private:
    // The template name's file: of the files named by fileName(), then with
    // "_2", "_3", ... appended, the one that stores a template of exactly that
    // name (true); when none does, the first of those names that is free.
    bool findFile(const QString& templateName, QString& path);

    QDir oFolder;
};
