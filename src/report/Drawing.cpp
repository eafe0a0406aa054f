/*
 * Builds a picture as a list of shapes and turns that list into SVG text. The Drawing methods
 * append shapes through Add and hand back a reference, so a caller can go on to set dashes, marks
 * or a font size on the shape just made. DrawingSvg then walks the list in order, so a later shape
 * paints over an earlier one. It reads coordinates by index according to the kind, relying on the
 * number of points the Drawing methods put in.
 */
#include "report/Drawing.h"

#include "report/Svg.h"

namespace lightning {

namespace {

// The reference points into the vector, so the next shape added may move the storage and leave it
// dangling. Finish setting up one shape before adding another.
Shape& Add(std::vector<Shape>& shapes, ShapeKind kind, std::vector<double> points, std::string fill,
           std::string stroke)
{
    Shape& shape = shapes.emplace_back();
    shape.kind = kind;
    shape.points = std::move(points);
    shape.fill = std::move(fill);
    shape.stroke = std::move(stroke);
    return shape;
}

} // namespace

Shape& Drawing::rect(double x, double y, double w, double h, std::string fill, std::string stroke)
{
    return Add(shapes, ShapeKind::Rect, {x, y, w, h}, std::move(fill), std::move(stroke));
}

Shape& Drawing::line(double x1, double y1, double x2, double y2, std::string stroke, double strokeWidth)
{
    Shape& shape = Add(shapes, ShapeKind::Line, {x1, y1, x2, y2}, {}, std::move(stroke));
    shape.strokeWidth = strokeWidth;
    return shape;
}

Shape& Drawing::polyline(std::vector<double> points, std::string stroke, double strokeWidth)
{
    // The empty fill comes out as fill="none". Without it SVG would fill the area under the curve
    // in black.
    Shape& shape = Add(shapes, ShapeKind::Polyline, std::move(points), {}, std::move(stroke));
    shape.strokeWidth = strokeWidth;
    return shape;
}

Shape& Drawing::circle(double cx, double cy, double r, std::string fill, std::string stroke)
{
    return Add(shapes, ShapeKind::Circle, {cx, cy, r}, std::move(fill), std::move(stroke));
}

Shape& Drawing::text(double x, double y, std::string content, TextAnchor anchor, std::string fill)
{
    Shape& shape = Add(shapes, ShapeKind::Text, {x, y}, std::move(fill), {});
    shape.text = std::move(content);
    shape.anchor = anchor;
    return shape;
}

namespace {

// Starts with a space so that attributes can be strung together right after the element's name.
// The value is escaped, the name goes in as it is.
std::string Attribute(std::string_view name, std::string_view value)
{
    std::string attribute(" ");
    attribute += name;
    attribute += "=\"";
    attribute += XmlText(value);
    attribute += '"';
    return attribute;
}

std::string Attribute(std::string_view name, double value)
{
    return Attribute(name, SvgNumber(value));
}

// The fill is written even when empty because SVG's own default is black. A missing stroke and a
// width of 1 are SVG defaults and are left out, and a dash without a stroke is dropped.
std::string Paint(const Shape& shape)
{
    std::string paint = Attribute("fill", shape.fill.empty() ? "none" : shape.fill);
    if (!shape.stroke.empty()) {
        paint += Attribute("stroke", shape.stroke);
        if (shape.strokeWidth != 1)
            paint += Attribute("stroke-width", shape.strokeWidth);
        if (shape.dashed)
            paint += Attribute("stroke-dasharray", "6 3");
    }
    return paint;
}

} // namespace

std::string DrawingSvg(const Drawing& drawing)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\"";
    svg += Attribute("width", drawing.width);
    svg += Attribute("height", drawing.height);
    Append(svg, " viewBox=\"0 0 ", SvgNumber(drawing.width), " ", SvgNumber(drawing.height), "\"");
    svg += Attribute("font-family", std::string(DrawingFont) + ", Verdana, Arial, sans-serif");
    // The same 11 as Shape's default fontSize. Text elements leave the size out when it equals 11,
    // so the numbers have to change together.
    svg += " font-size=\"11\">\n<title>";
    svg += XmlText(drawing.title);
    svg += "</title>\n";
    for (const Shape& shape : drawing.shapes) {
        std::string marks;
        for (const auto& [name, value] : shape.marks)
            marks += Attribute(name, value);
        const std::vector<double>& p = shape.points;
        switch (shape.kind) {
        case ShapeKind::Rect:
            Append(svg, "<rect", marks, Attribute("x", p[0]), Attribute("y", p[1]), Attribute("width", p[2]),
                   Attribute("height", p[3]), Paint(shape), "/>\n");
            break;
        case ShapeKind::Line:
            Append(svg, "<line", marks, Attribute("x1", p[0]), Attribute("y1", p[1]), Attribute("x2", p[2]),
                   Attribute("y2", p[3]), Paint(shape), "/>\n");
            break;
        case ShapeKind::Polyline: {
            std::string points;
            // Testing i + 1 keeps an empty list from wrapping below zero and drops an odd last
            // coordinate. Four numbers give two points.
            for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
                if (i > 0)
                    points += ' ';
                points += SvgNumber(p[i]) + "," + SvgNumber(p[i + 1]);
            }
            Append(svg, "<polyline", marks, Attribute("points", points), Paint(shape), "/>\n");
            break;
        }
        case ShapeKind::Circle:
            Append(svg, "<circle", marks, Attribute("cx", p[0]), Attribute("cy", p[1]), Attribute("r", p[2]),
                   Paint(shape), "/>\n");
            break;
        case ShapeKind::Text: {
            Append(svg, "<text", marks, Attribute("x", p[0]), Attribute("y", p[1]));
            if (shape.anchor != TextAnchor::Start)
                svg += Attribute("text-anchor", shape.anchor == TextAnchor::Middle ? "middle" : "end");
            if (shape.fontSize != 11)
                svg += Attribute("font-size", shape.fontSize);
            if (shape.bold)
                svg += Attribute("font-weight", "bold");
            // Turns about the text's own x, y, so the anchor point stays put and the words run
            // upward from it.
            if (shape.upward)
                svg += Attribute("transform", "rotate(-90 " + SvgNumber(p[0]) + " " + SvgNumber(p[1]) + ")");
            // Text takes only its fill: a stroke, width or dash set on it is not written.
            svg += Attribute("fill", shape.fill.empty() ? "none" : shape.fill);
            Append(svg, ">", XmlText(shape.text), "</text>\n");
            break;
        }
        }
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace lightning
