// Records what an item paints: every shape with its brush, pen and bounds, and
// every text with its colour, pixel size and origin, all in item coordinates.
// Tests of drawn pieces read these commands instead of guessing from pixels.
#pragma once

#include <QGraphicsItem>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <QTransform>
#include <vector>

namespace vesko::testing {

struct PaintLog {
    enum Kind { ELLIPSE, POLYGON, PATH, RECT, IMAGE };
    struct Shape {
        Kind kind;
        QBrush brush;
        QPen pen;
        QRectF bounds;
        std::vector<QPointF> points;  // polygons only
    };
    struct Text {
        QString text;
        QColor color;
        // The font's pixel size, which Qt reports as -1 when the font was set in points.
        int size;
        QPointF at;  // the baseline origin
        // The transform in force when the text was drawn. The origin above has already gone
        // through it, so applying it again would shift the text twice.
        QTransform xf;
    };
    // Shapes and texts go into separate lists, each in paint order. Whether a text came before or
    // after a shape can't be read back.
    std::vector<Shape> shapes;
    std::vector<Text> texts;

    // The shapes of one kind.
    std::vector<Shape> of(Kind k) const {
        std::vector<Shape> out;
        for (const Shape& s : shapes)
            if (s.kind == k) out.push_back(s);
        return out;
    }
};

class RecordingEngine : public QPaintEngine {
  public:
    // Claiming every feature keeps QPainter from emulating any of them, so transforms, brushes and
    // pens arrive here as state.
    explicit RecordingEngine(PaintLog& log) : QPaintEngine(AllFeatures), _log(log) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    // Qt reports just the parts that changed, so the last value of each is kept for the draws that
    // follow.
    void updateState(const QPaintEngineState& s) override {
        if (s.state() & DirtyPen) _pen = s.pen();
        if (s.state() & DirtyBrush) _brush = s.brush();
        if (s.state() & DirtyTransform) _xf = s.transform();
    }
    void drawEllipse(const QRectF& r) override { add(PaintLog::ELLIPSE, _xf.mapRect(r)); }
    // The path is mapped before its bounds are taken, which stays tight under rotation. The pen
    // width is not part of the bounds.
    void drawPath(const QPainterPath& p) override { add(PaintLog::PATH, _xf.map(p).boundingRect()); }
    void drawRects(const QRectF* r, int n) override {
        for (int i = 0; i < n; ++i) add(PaintLog::RECT, _xf.mapRect(r[i]));
    }
    void drawPolygon(const QPointF* pts, int n, PolygonDrawMode) override {
        std::vector<QPointF> points;
        for (int i = 0; i < n; ++i) points.push_back(_xf.map(pts[i]));
        add(PaintLog::POLYGON, QPolygonF(QList<QPointF>(points.begin(), points.end())).boundingRect());
        // The points are filled into the entry that add has just pushed, so add must run first.
        _log.shapes.back().points = points;
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override {
        add(PaintLog::IMAGE, _xf.mapRect(r));
    }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        add(PaintLog::IMAGE, _xf.mapRect(r));
    }
    // Without this override the base engine would draw the glyphs as paths and the string would be
    // lost. Text is painted with the pen, hence the pen's colour.
    void drawTextItem(const QPointF& p, const QTextItem& ti) override {
        _log.texts.push_back({ti.text(), _pen.color(), ti.font().pixelSize(), _xf.map(p), _xf});
    }

  private:
    void add(PaintLog::Kind k, QRectF bounds) { _log.shapes.push_back({k, _brush, _pen, bounds, {}}); }
    PaintLog& _log;
    QPen _pen;
    QBrush _brush;
    QTransform _xf;
};

class RecordingDevice : public QPaintDevice {
  public:
    RecordingDevice() : _engine(log) {}
    // The method is const but must hand out a non-const engine, which is why _engine is mutable.
    QPaintEngine* paintEngine() const override { return &_engine; }
    PaintLog log;

  protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
            case PdmWidthMM:
                return 1920;
            case PdmHeight:
            case PdmHeightMM:
                return 1080;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return 1 << 24;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // This metric is the pixel ratio times a fixed scale, so the bare scale means a
                // ratio of 1 and no scaling enters the recorded coordinates.
                return int(devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(m);
        }
    }

  private:
    mutable RecordingEngine _engine;
};

// What `item` paints, in its own coordinates.
inline PaintLog record(QGraphicsItem& item) {
    RecordingDevice dev;
    {
        // The inner block ends the painter before the log is copied out and before the device it
        // paints on goes away.
        QPainter p(&dev);
        QStyleOptionGraphicsItem opt;
        item.paint(&p, &opt, nullptr);
    }
    return dev.log;
}

// What `item` paints, rendered into an image of its size on black.
inline QImage render(QGraphicsItem& item, QSize size) {
    // The item's origin lands on the top left pixel, so anything it paints at negative coordinates
    // or beyond the size is cut off.
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    QStyleOptionGraphicsItem opt;
    item.paint(&p, &opt, nullptr);
    return img;
}

}  // namespace vesko::testing
