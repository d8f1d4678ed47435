#pragma once

#include <QLabel>
#include <QString>

// A label whose font follows its size: after every resize and text change it
// takes the largest pixel size (in steps) at which the text (or a fixed
// template text) fits the label less its margin, the font's full height
// included, so accents above capitals are not cut. Inside a group box the text
// keeps clear of the box's caption. Texts are shown as plain text: names come
// from person files.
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
    // A text wider than sText does not shrink the font below the size that fits
    // sText: it is shown at that size, elided at the right to the space there is.
    void setElideBeyond(const QString& sText);
    // What the label paints: the text, elided where it does not fit.
    QString shownText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitFont();
    void keepClearOfCaption();
    int availableWidth() const;

    int nMargin = 0;
    bool bUseTemplate = false;
    QString sTemplateText;
    QString sElideBeyond;
};
