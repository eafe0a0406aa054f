#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lightning {

// A picture as a list of shapes in painting order, in its own units (one
// unit is a CSS pixel when shown at its size). It is the one drawing of a
// picture: written as SVG for the HTML, the Markdown and `--format svg`,
// and painted by the window with Qt's painter for print and PDF, where its
// labels stay text.
enum class ShapeKind { Rect, Line, Polyline, Circle, Text };
enum class TextAnchor { Start, Middle, End };

struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    // Rect: x, y, width, height. Line: x1, y1, x2, y2. Polyline: x, y
    // pairs. Circle: cx, cy, r. Text: x and the baseline's y.
    std::vector<double> points;
    std::string fill;   // "#rrggbb", or empty for none
    std::string stroke; // "#rrggbb", or empty for none
    double strokeWidth = 1;
    bool dashed = false; // 6 on, 3 off

    std::string text;
    TextAnchor anchor = TextAnchor::Start;
    double fontSize = 11;
    bool bold = false;
    bool upward = false; // turned a quarter left about its x, y: an axis's title

    // For whoever reads the SVG rather than looks at it: its class and its
    // data-* attributes ("data-risk", the exact value it is drawn at).
    std::vector<std::pair<std::string, std::string>> marks;

    Shape& mark(std::string name, std::string value)
    {
        marks.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

struct Drawing {
    double width;
    double height;
    std::string title;
    std::vector<Shape> shapes;

    Shape& rect(double x, double y, double w, double h, std::string fill, std::string stroke = {});
    Shape& line(double x1, double y1, double x2, double y2, std::string stroke, double strokeWidth = 1);
    Shape& polyline(std::vector<double> points, std::string stroke, double strokeWidth);
    Shape& circle(double cx, double cy, double r, std::string fill, std::string stroke = {});
    Shape& text(double x, double y, std::string content, TextAnchor anchor = TextAnchor::Start,
                std::string fill = "#000000");
};

// The font the pictures are drawn in, first choice first.
inline constexpr std::string_view DrawingFont = "DejaVu Sans";

// SVG Tiny 1.2 text of the drawing: presentation attributes only, no
// style sheet, no script; every text escaped.
std::string DrawingSvg(const Drawing& drawing);

} // namespace lightning
