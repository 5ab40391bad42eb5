// Makes the pictures and sounds Folivo ships, at build time: mask pictures, the page-turn
// sound and the source pictures of the shipped themes. Everything is drawn from code with a
// fixed seed, so every build makes the same files and no large binaries live in the tree.
//
//   folivo_content_gen masks DIR        mask pictures (the list is data/masks/config.ini)
//   folivo_content_gen sound FILE       the page-turn sound (16-bit mono wave)
//   folivo_content_gen themes DIR       DIR/<theme>/{FCover,BCover,LPage,RPage,EPage}.jpg
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kPageWidth = 934; // twice the page aspect 467 : 594
constexpr int kPageHeight = 1188;

// Smooth value noise with a fixed lattice, summed over octaves; result roughly in [-1, 1].
class Noise {
public:
    explicit Noise(unsigned seed) : m_values(256 * 256) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        for (float& v : m_values)
            v = d(rng);
    }
    float At(float x, float y) const {
        const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
        const float fx = x - xi, fy = y - yi;
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        auto v = [&](int i, int j) { return m_values[((j & 255) << 8) | (i & 255)]; };
        const float a = v(xi, yi) + (v(xi + 1, yi) - v(xi, yi)) * sx;
        const float b = v(xi, yi + 1) + (v(xi + 1, yi + 1) - v(xi, yi + 1)) * sx;
        return a + (b - a) * sy;
    }
    float Fractal(float x, float y, int octaves) const {
        float sum = 0, amp = 1, norm = 0;
        for (int o = 0; o < octaves; ++o) {
            sum += At(x, y) * amp;
            norm += amp;
            x *= 2.03f;
            y *= 2.03f;
            amp *= 0.5f;
        }
        return sum / norm;
    }

private:
    std::vector<float> m_values;
};

int Clamp(float v) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

using Shader = std::function<QColor(int x, int y)>;

QImage Paint(int w, int h, const Shader& shader) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const QColor c = shader(x, y);
            row[3 * x] = static_cast<uchar>(c.red());
            row[3 * x + 1] = static_cast<uchar>(c.green());
            row[3 * x + 2] = static_cast<uchar>(c.blue());
        }
    }
    return img;
}

QColor Shade(QColor base, float delta) {
    return QColor(Clamp(base.red() + delta), Clamp(base.green() + delta),
                  Clamp(base.blue() + delta));
}

// Darkens the edge at the spine: the right edge of a left page, the left edge of a right one.
float Gutter(int x, int w, bool spineOnRight) {
    const float d = spineOnRight ? float(w - 1 - x) : float(x);
    const float width = w * 0.09f;
    if (d >= width)
        return 0;
    const float t = 1 - d / width;
    return -46 * t * t;
}

float Vignette(int x, int y, int w, int h, float strength) {
    const float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
    return -strength * std::pow(std::min(1.0f, (dx * dx + dy * dy) / 2.0f), 1.5f);
}

struct Material {
    std::function<float(int, int)> texture; // brightness offset
    QColor base;
};

Material PaperMaterial(QColor base, unsigned seed) {
    auto fine = std::make_shared<Noise>(seed), blot = std::make_shared<Noise>(seed + 1);
    return {[=](int x, int y) {
                return fine->Fractal(x * 0.35f, y * 0.35f, 2) * 5 +
                       blot->Fractal(x / 140.0f, y / 140.0f, 4) * 7;
            },
            base};
}

Material LinenMaterial(QColor base, unsigned seed) {
    auto n = std::make_shared<Noise>(seed);
    return {[=](int x, int y) {
                const float warp = std::sin(x * 1.9f + n->At(x * 0.05f, y * 0.7f) * 3) * 5;
                const float weft = std::sin(y * 1.9f + n->At(x * 0.7f, y * 0.05f) * 3) * 5;
                return warp + weft + n->Fractal(x / 90.0f, y / 90.0f, 3) * 6;
            },
            base};
}

Material LeatherMaterial(QColor base, unsigned seed) {
    auto grain = std::make_shared<Noise>(seed), mottle = std::make_shared<Noise>(seed + 7);
    return {[=](int x, int y) {
                const float g = grain->Fractal(x / 3.5f, y / 3.5f, 3);
                const float pores = g > 0.35f ? -18 * (g - 0.35f) * 4 : g * 8;
                return pores + mottle->Fractal(x / 120.0f, y / 120.0f, 4) * 14;
            },
            base};
}

QImage Page(const Material& m, bool spineOnRight, bool gutter, float vignette = 10) {
    return Paint(kPageWidth, kPageHeight, [&](int x, int y) {
        float d = m.texture(x, y) + Vignette(x, y, kPageWidth, kPageHeight, vignette);
        if (gutter)
            d += Gutter(x, kPageWidth, spineOnRight);
        return Shade(m.base, d);
    });
}

// A cover: the material, a darker spine band and a double rule in the trim colour.
QImage Cover(const Material& m, QColor trim, bool spineOnLeft) {
    QImage img = Paint(kPageWidth, kPageHeight, [&](int x, int y) {
        float d = m.texture(x, y) + Vignette(x, y, kPageWidth, kPageHeight, 26);
        const int fromSpine = spineOnLeft ? x : kPageWidth - 1 - x;
        if (fromSpine < 70)
            d -= 22 - fromSpine * 0.12f;
        return Shade(m.base, d);
    });
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int inset = 70, spine = 90;
    QRectF frame = spineOnLeft ? QRectF(spine + inset / 2, inset, kPageWidth - spine - inset * 1.5,
                                        kPageHeight - 2 * inset)
                               : QRectF(inset, inset, kPageWidth - spine - inset * 1.5,
                                        kPageHeight - 2 * inset);
    p.setPen(QPen(trim, 5));
    p.drawRect(frame);
    p.setPen(QPen(trim, 2));
    p.drawRect(frame.adjusted(16, 16, -16, -16));
    // A small diamond ornament centred near the top of the frame.
    const QPointF c(frame.center().x(), frame.top() + frame.height() * 0.28);
    QPainterPath diamond;
    diamond.moveTo(c + QPointF(0, -38));
    diamond.lineTo(c + QPointF(26, 0));
    diamond.lineTo(c + QPointF(0, 38));
    diamond.lineTo(c + QPointF(-26, 0));
    diamond.closeSubpath();
    p.setPen(QPen(trim, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(diamond);
    p.drawLine(c + QPointF(-120, 0), c + QPointF(-40, 0));
    p.drawLine(c + QPointF(40, 0), c + QPointF(120, 0));
    return img;
}

struct Theme {
    const char* folder;
    Material cover, page;
    QColor trim;
    float pageVignette;
};

bool SaveJpeg(const QImage& img, const QString& path) {
    if (!img.save(path, "JPG", 88)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool MakeThemes(const QString& dir) {
    const std::vector<Theme> themes = {
        {"classic", LeatherMaterial(QColor(92, 52, 34), 11),
         PaperMaterial(QColor(246, 239, 222), 12), QColor(201, 164, 92), 10},
        {"linen", LinenMaterial(QColor(72, 94, 116), 21), LinenMaterial(QColor(236, 230, 216), 22),
         QColor(226, 222, 210), 8},
        {"leather", LeatherMaterial(QColor(112, 28, 30), 31),
         PaperMaterial(QColor(250, 246, 236), 32), QColor(212, 175, 96), 12},
        {"gallery", PaperMaterial(QColor(30, 30, 33), 41), PaperMaterial(QColor(46, 46, 50), 42),
         QColor(168, 168, 172), 30},
    };
    for (const Theme& t : themes) {
        const QString folder = dir + '/' + t.folder;
        QDir().mkpath(folder);
        if (!SaveJpeg(Cover(t.cover, t.trim, true), folder + "/FCover.jpg") ||
            !SaveJpeg(Cover(t.cover, t.trim, false), folder + "/BCover.jpg") ||
            !SaveJpeg(Page(t.page, true, true, t.pageVignette), folder + "/LPage.jpg") ||
            !SaveJpeg(Page(t.page, false, true, t.pageVignette), folder + "/RPage.jpg") ||
            !SaveJpeg(Page(t.page, false, false, t.pageVignette), folder + "/EPage.jpg"))
            return false;
    }
    return true;
}

// Masks: white where the picture shows, black where the page shows.
QImage MaskCanvas(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(Qt::black);
    return img;
}

void FillWhite(QImage& img, const QPainterPath& path) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false); // pure black and white: masks act bit by bit
    p.fillPath(path, Qt::white);
}

// Coverage values in [0, 1] (w x h, row by row) dithered to pure black or white by error
// diffusion, serpentine, so a soft edge dissolves instead of mixing colours bit by bit. Masks
// are stretched pixel by pixel to each picture; an ordered pattern would beat against that
// sampling into coarse checks at some sizes, where diffused grain stays even at every size.
QImage DiffuseDither(std::vector<float> coverage, int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    const auto spread = [&](int x, int y, float error) {
        if (x >= 0 && x < w && y < h) {
            coverage[size_t(y) * w + x] += error;
        }
    };
    for (int y = 0; y < h; ++y) {
        const bool back = y % 2 == 1;
        const int step = back ? -1 : 1;
        uchar* row = img.scanLine(y);
        for (int i = 0; i < w; ++i) {
            const int x = back ? w - 1 - i : i;
            const float value = coverage[size_t(y) * w + x];
            const float out = value > 0.5f ? 1.0f : 0.0f;
            std::fill_n(row + 3 * x, 3, static_cast<uchar>(out * 255));
            const float error = value - out;
            spread(x + step, y, error * 7 / 16);
            spread(x - step, y + 1, error * 3 / 16);
            spread(x, y + 1, error * 5 / 16);
            spread(x + step, y + 1, error * 1 / 16);
        }
    }
    return img;
}

bool MakeMasks(const QString& dir) {
    QDir().mkpath(dir);
    const int w = 600, h = 450;
    std::vector<std::pair<QString, QImage>> masks;

    QImage oval = MaskCanvas(w, h);
    QPainterPath p;
    p.addEllipse(QRectF(6, 6, w - 12, h - 12));
    FillWhite(oval, p);
    masks.emplace_back("oval.png", oval);

    QImage circle = MaskCanvas(h, h);
    p = QPainterPath();
    p.addEllipse(QRectF(6, 6, h - 12, h - 12));
    FillWhite(circle, p);
    masks.emplace_back("circle.png", circle);

    QImage rounded = MaskCanvas(w, h);
    p = QPainterPath();
    p.addRoundedRect(QRectF(4, 4, w - 8, h - 8), 60, 60);
    FillWhite(rounded, p);
    masks.emplace_back("rounded.png", rounded);

    QImage heart = MaskCanvas(h, h);
    p = QPainterPath();
    const float s = h;
    p.moveTo(s * 0.5, s * 0.93);
    p.cubicTo(s * 0.02, s * 0.60, s * -0.02, s * 0.22, s * 0.26, s * 0.10);
    p.cubicTo(s * 0.40, s * 0.05, s * 0.48, s * 0.14, s * 0.5, s * 0.24);
    p.cubicTo(s * 0.52, s * 0.14, s * 0.60, s * 0.05, s * 0.74, s * 0.10);
    p.cubicTo(s * 1.02, s * 0.22, s * 0.98, s * 0.60, s * 0.5, s * 0.93);
    FillWhite(heart, p);
    masks.emplace_back("heart.png", heart);

    QImage star = MaskCanvas(h, h);
    p = QPainterPath();
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 ? 0.21 : 0.48) * h;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(h / 2.0 + r * std::cos(a), h * 0.53 + r * std::sin(a));
        i == 0 ? p.moveTo(pt) : p.lineTo(pt);
    }
    p.closeSubpath();
    FillWhite(star, p);
    masks.emplace_back("star.png", star);

    std::vector<float> coverage(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
            const float r = std::sqrt(dx * dx + dy * dy);
            coverage[size_t(y) * w + x] = std::clamp((1.0f - r) / 0.35f, 0.0f, 1.0f);
        }
    }
    masks.emplace_back("softoval.png", DiffuseDither(std::move(coverage), w, h));

    // Film frame: the picture shows through a frame window; a black strip with sprocket
    // holes (white, so the picture peeks through like light) runs along top and bottom.
    QImage film = MaskCanvas(w, h);
    {
        QPainter fp(&film);
        fp.fillRect(QRect(18, 64, w - 36, h - 128), Qt::white);
        for (int x = 16; x + 22 < w; x += 44) {
            fp.fillRect(QRect(x, 20, 22, 26), Qt::white);
            fp.fillRect(QRect(x, h - 46, 22, 26), Qt::white);
        }
    }
    masks.emplace_back("film.png", film);

    // Torn paper: a rectangle whose edges are ragged by noise.
    Noise tear(77);
    QImage torn = Paint(w, h, [&](int x, int y) {
        const float m = 26;
        const float left = m + tear.Fractal(y / 9.0f, 1.5f, 4) * 14;
        const float right = w - m + tear.Fractal(y / 9.0f, 9.5f, 4) * 14;
        const float top = m + tear.Fractal(x / 9.0f, 17.5f, 4) * 14;
        const float bottom = h - m + tear.Fractal(x / 9.0f, 25.5f, 4) * 14;
        const bool inside = x > left && x < right && y > top && y < bottom;
        return inside ? QColor(Qt::white) : QColor(Qt::black);
    });
    masks.emplace_back("torn.png", torn);

    for (const auto& [name, img] : masks)
        if (!img.convertToFormat(QImage::Format_Mono).save(dir + '/' + name, "PNG") &&
            !img.save(dir + '/' + name, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return false;
        }
    return true;
}

// A soft page turn: a short burst of low-passed noise whose brightness sweeps down as the
// page swishes past, with a gentle attack and a longer tail.
bool MakeSound(const QString& path) {
    const int rate = 22050;
    const int n = rate * 42 / 100;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    std::vector<qint16> samples(n);
    float lp1 = 0, lp2 = 0, hp = 0, prev = 0;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / n;
        const float cutoff = 0.55f - 0.45f * t; // brightness falls as the page lands
        lp1 += cutoff * (white(rng) - lp1);
        lp2 += cutoff * (lp1 - lp2);
        hp = 0.97f * (hp + lp2 - prev); // take out the rumble
        prev = lp2;
        const float attack = std::min(1.0f, t / 0.12f);
        const float env = attack * std::pow(1 - t, 1.8f) * (0.75f + 0.25f * std::sin(t * 38));
        samples[i] = static_cast<qint16>(std::clamp(hp * env * 52000.0f, -32000.0f, 32000.0f));
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    auto u32 = [&](quint32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const quint32 bytes = n * 2;
    f.write("RIFF");
    u32(36 + bytes);
    f.write("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2); // byte rate
    u16(2);        // block align
    u16(16);       // bits per sample
    f.write("data");
    u32(bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return f.error() == QFile::NoError;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: folivo_content_gen masks|sound|themes PATH\n");
        return 2;
    }
    const QString what = QString::fromLocal8Bit(argv[1]), path = QString::fromLocal8Bit(argv[2]);
    bool ok = false;
    if (what == "masks")
        ok = MakeMasks(path);
    else if (what == "sound")
        ok = MakeSound(path);
    else if (what == "themes")
        ok = MakeThemes(path);
    return ok ? 0 : 1;
}
