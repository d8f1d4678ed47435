/*
 * Gives a painter an engine that draws nothing but appends each text item and line to the
 * recorder's lists, with its position mapped through the current transform. The query helpers then
 * read those lists. The engine follows only pen and transform changes, so the recorded colours are
 * pen colours, and brushes, fills, pixmaps and clipping leave no trace.
 */
#pragma once

// A paint device that records what is painted on it: the texts with their
// positions (the baseline's start), extents and colours, and the lines with their pen colours. Lets a test read what a
// drawing says without matching pixels of a font.

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTextItem>

class PaintRecorder : public QPaintDevice
{
public:
    // at is the transformed baseline start. ascent, descent and width come from the text item
    // untransformed, so the glyph top is at.y() - ascent only without scaling.
    struct TText
    {
        QPointF at;
        QString sText;
        QColor color;
        qreal ascent = 0;
        qreal descent = 0;
        qreal width = 0;
    };
    // width is the pen's widthF, not transformed; 0 is a cosmetic pen.
    struct TLine
    {
        QLineF line;
        QColor color;
        qreal width = 0;
    };

    PaintRecorder(int nWidth, int nHeight) : nWidth(nWidth), nHeight(nHeight), oEngine(this) {}
    ~PaintRecorder() override = default;

    // The engine is a member, so the const getter casts constness away to let painting record into
    // it.
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&oEngine); }

    QList<TText> lTexts;
    QList<TLine> lLines;

    QStringList texts() const
    {
        QStringList l;
        for (const TText& t : lTexts)
            l << t.sText;
        return l;
    }
    // Returns the first exact match. The pointer into lTexts lasts only until the list is next
    // changed or cleared.
    const TText* findText(const QString& sText) const
    {
        for (const TText& t : lTexts)
            if (t.sText == sText)
                return &t;
        return nullptr;
    }
    // Matches by exact QColor equality, so a colour that differs only in alpha is another colour.
    QList<TLine> linesOf(const QColor& color) const
    {
        QList<TLine> l;
        for (const TLine& line : lLines)
            if (line.color == color)
                l << line;
        return l;
    }
    void clear()
    {
        lTexts.clear();
        lLines.clear();
    }

protected:
    // Reports a 96 dpi device without scaling. Millimetres are pixels / 96 inch × 25.4; for
    // example, 960 px gives 254 mm.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return nWidth;
        case PdmHeight: return nHeight;
        case PdmWidthMM: return nWidth * 254 / 960;
        case PdmHeightMM: return nHeight * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claims every feature, so the painter hands text and lines to this engine as such rather
        // than emulating them for an engine that lacks them.
        explicit Engine(PaintRecorder* pOwner) : QPaintEngine(QPaintEngine::AllFeatures), pOwner(pOwner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // Only the pen and the transform are kept; the drawing calls read them as they stand when
        // each primitive arrives.
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyPen)
                oPen = state.pen();
            if (state.state() & QPaintEngine::DirtyTransform)
                oTransform = state.transform();
        }
        // The other primitives are accepted and dropped.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                pOwner->lLines.append({oTransform.map(lines[i]), oPen.color(), oPen.widthF()});
        }
        void drawLines(const QLine* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                pOwner->lLines.append({oTransform.map(QLineF(lines[i])), oPen.color(), oPen.widthF()});
        }
        // Only the position is mapped; the extents are stored as the text item gives them.
        void drawTextItem(const QPointF& p, const QTextItem& textItem) override
        {
            pOwner->lTexts.append({oTransform.map(p), textItem.text(), oPen.color(), textItem.ascent(),
                                   textItem.descent(), textItem.width()});
        }
        // A user engine type, so the painter treats it as none of Qt's own engines.
        Type type() const override { return QPaintEngine::User; }

    private:
        PaintRecorder* pOwner;
        QPen oPen;
        QTransform oTransform;
    };

    int nWidth;
    int nHeight;
    // Declared last and built with this, so it can reach the lists while painting.
    Engine oEngine;
};
