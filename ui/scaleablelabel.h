#pragma once

#include <QLabel>
#include <QString>

// A label whose font follows its size: after every resize and text change it
// takes the pixel size one step beyond the largest that lets the text (or a
// fixed template text) fit the label less its margin. Texts are shown as plain
// text: names come from person files.
class ScaleableLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int SizeStep = 5;
    static constexpr int MaxPixelSize = 1001;

    explicit ScaleableLabel(int nMargin, QWidget* parent = nullptr);

    void setText(const QString& sText);
    // The text whose size decides the font instead of the shown one, so the
    // font stays the same while the digits change.
    void setTemplateText(const QString& sText);
    bool usesTemplate() const { return bUseTemplate; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitFont();

    int nMargin = 0;
    bool bUseTemplate = false;
    QString sTemplateText;
};
