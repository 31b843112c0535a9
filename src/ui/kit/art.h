// Palette and art: the ten named colours, the art manifest, images loaded only
// when complete, frames of animation strips, and a generated placeholder of the
// right size for any art that is missing or damaged, so the program runs with
// any subset of its art. A static class; caches live for the whole run.
#pragma once

#include <QColor>
#include <QGraphicsWidget>
#include <QImage>
#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/json.h"
#include "ui/kit/tint.h"

namespace vesko {

// One entry of "assets/manifest.json".
struct ArtInfo {
    QString path;  // relative to assets/; empty = no file
    int frame_w = 16;
    int frame_h = 16;
    int frames = 1;
    double fps = 0;
    bool loop = false;
    QString kind = QStringLiteral("ui");

    // The entry read from a manifest value; out-of-range numbers are clamped.
    static ArtInfo from_json(const Json& j);
};

// Image widget of one art frame: nearest-neighbour scaling to any size, no
// minimum size, lets the mouse through. It paints through its tint and tells
// the feel service when it enters a scene.
class ArtRect : public QGraphicsWidget, public Tintable {
  public:
    ArtRect(const QString& id, int frame, QGraphicsItem* parent = nullptr);
    // Shows another frame of the same or another art id.
    void show_frame(const QString& id, int frame = 0);
    // The frame shown: the very object Art::texture gives.
    const QImage& image() const { return *_image; }
    // The art id shown.
    const QString& id() const { return _id; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    QGraphicsItem* tinted_item() override { return this; }

  private:
    QString _id;
    const QImage* _image;
    // The tinted copy of the frame, remade when the frame or the tint changes.
    QImage _tinted;
    const QImage* _tinted_of = nullptr;
    QVector3D _tinted_by;
};

class Art {
  public:
    Art() = delete;

    static const std::array<std::pair<std::string_view, std::string_view>, 10> PAL;
    // 37 glyphs 3 x 5: the character, then five row masks (bit 4 = left column).
    static const std::array<std::string_view, 37> GLYPHS;
    // Largest frame side and strip width the manifest may ask for.
    static constexpr int MAX_SIDE = 4096;
    static constexpr int MAX_STRIP = 16384;

    // A palette colour by name; black for an unknown name.
    static QColor pal(std::string_view name);
    // `c` moved a share k (0-1) of the way to white, alpha kept.
    static QColor lighter(QColor c, double k);
    // The manifest entry of an id, or the default entry.
    static ArtInfo info(const QString& id);
    // The whole strip of an id: the decoded file, else the placeholder (cached).
    static const QImage& strip(const QString& id);
    // Frame `frame` (clamped to the strip) of an id; the same object for the whole run.
    static const QImage& texture(const QString& id, int frame = 0);
    // A new image widget of texture(id, frame), sized frame_w x frame_h.
    static ArtRect* rect(const QString& id, int frame = 0, QGraphicsItem* parent = nullptr);
    // Base colour of the placeholder of an id of that kind.
    static QColor color_of(const QString& id, const QString& kind);

    // The manifest parsed from its bytes; empty unless a JSON object.
    static Json parse_manifest(const QByteArray& bytes);
    // A complete PNG, WebP or JPEG file under assets/ decoded and sized w x h
    // (when w > 0); nothing for a missing, truncated or undecodable file.
    static std::optional<QImage> load_raw(const QString& rel_path, int w, int h);
    // The placeholder strip drawn for an id and its entry.
    static QImage placeholder(const QString& id, const ArtInfo& info);
    // Writes a label in the pixel font into a cell of width w and height h at x0.
    static void draw_label(QImage& img, const QString& text, int x0, int w, int h, QColor ink);
    // Test seam: forgets the manifest and every cached image.
    static void clear_cache();
};

}  // namespace vesko
