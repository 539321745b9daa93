#!/usr/bin/env bash
# Renders the program's images from their SVG sources in resources/Anh/ to the PNGs that ship
# in the Qt resource file. Run it after changing an SVG and commit both.
#   scripts/anh-png.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/svgpng.cpp" <<'CPP'
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // svgpng in.svg out.png scale
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) return 1;
    const double scale = QByteArray(argv[3]).toDouble();
    QImage img(svg.defaultSize() * scale, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
    p.end();
    return img.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
CPP
g++ -std=c++20 -fPIC "$tmp/svgpng.cpp" -o "$tmp/svgpng" $(pkg-config --cflags --libs Qt6Svg Qt6Gui)
# Each image at the scale that keeps it sharp where it is drawn largest.
for entry in logo-brisnel-sm:2 logo-brisnel-chim:2 vessa-96:2; do
  name=${entry%%:*}
  QT_QPA_PLATFORM=offscreen "$tmp/svgpng" "resources/Anh/$name.svg" "resources/Anh/$name.png" "${entry##*:}"
done
