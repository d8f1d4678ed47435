#pragma once

#include "xlsxformat.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A spreadsheet workbook (.xlsx) written with libxlsxwriter, kept thin: named
// sheets, cell values that always carry their format, merged ranges, column
// widths and row heights. Rows and columns count from 1; cells and ranges can
// also be named in the letter-and-row form ("A1", "A1:F1").
//
// The library writes the file itself, so the target path is fixed when the
// document is made; nothing is on disk before save().
class XlsxDocument
{
public:
    explicit XlsxDocument(const QString& sPath);
    ~XlsxDocument();
    XlsxDocument(const XlsxDocument&) = delete;
    XlsxDocument& operator=(const XlsxDocument&) = delete;

    // False when the library could not make the workbook, or after save().
    bool isValid() const { return pWorkbook != nullptr; }
    const QString& path() const { return sPath; }

    // Adds a sheet and makes it the current one. A name the library refuses
    // (too long, forbidden characters, already used) gives false and leaves no
    // current sheet, so the writes that follow do nothing.
    bool addSheet(const QString& sName);

    // Every write takes the cell's format: the library forgets a cell's format
    // when a value is written without one.
    bool writeText(int nRow, int nCol, const QString& sText, const XlsxFormat& oFormat);
    bool writeNumber(int nRow, int nCol, double fValue, const XlsxFormat& oFormat);
    bool writeBlank(int nRow, int nCol, const XlsxFormat& oFormat);
    bool writeText(const QString& sCell, const QString& sText, const XlsxFormat& oFormat);
    bool writeNumber(const QString& sCell, double fValue, const XlsxFormat& oFormat);

    // Merges the range, every cell in the format. A range of one cell is written
    // as that single formatted cell (the library refuses one-cell merges).
    bool mergeCells(int nFirstRow, int nFirstCol, int nLastRow, int nLastCol, const XlsxFormat& oFormat);
    bool mergeCells(const QString& sRange, const XlsxFormat& oFormat);

    // Widths are kept per column and handed to the library once per sheet, as
    // ranges that do not overlap: the library keys a width range by its first
    // column, so a second range from the same column would replace the first,
    // and overlapping ranges make a file the spreadsheet programs call damaged.
    bool setColumnWidth(int nFirstCol, int nLastCol, double fWidth);
    bool setRowHeight(int nRow, double fHeight);

    // Writes the file and releases the workbook; true only when the library
    // reports no error. The document cannot be used afterwards.
    bool save();

    // "B12" -> row 12, column 2; false for anything else.
    static bool parseCell(const QString& sCell, int& nRow, int& nCol);
    // "A1:F1" -> rows and columns of both corners (a single cell names both).
    static bool parseRange(const QString& sRange, int& nFirstRow, int& nFirstCol, int& nLastRow, int& nLastCol);
    // Longest text the library stores in one cell.
    static constexpr int MaxTextLength = 32767;

private:
    lxw_format* libraryFormat(const XlsxFormat& oFormat);
    bool isWritableCell(int nRow, int nCol, const char* sWhat) const;
    bool check(int nError, const char* sWhat, int nRow, int nCol) const;
    // Writes the current sheet's column widths.
    void flushColumnWidths();

    QString sPath;
    QByteArray aPath; // the library keeps the pointer until save()
    lxw_workbook* pWorkbook = nullptr;
    lxw_worksheet* pSheet = nullptr;
    QHash<QByteArray, lxw_format*> hFormats;
    QMap<int, double> mColumnWidths; // of the current sheet, by column
};
