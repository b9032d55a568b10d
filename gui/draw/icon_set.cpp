// [SECTION] Shared drawings
// [SECTION] Game world
// [SECTION] Interface
// [SECTION] Dispatch
// [SECTION] Names
//
// Coordinates are icon units on the 24 x 24 grid, y down; most shapes stay
// within 2..22. Solid parts use the fill primitives, everything else is
// stroked; no routine picks a colour.
#include "gui/draw/icon_set.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace TlnGui {

namespace {

using Canvas = const IconCanvas&;
using P = ImVec2;

// Draws the built-in icons as short lists of strokes and fills on the IconCanvas it is given.
// DrawBuiltinIcon looks an id up in a 256-entry table made at compile time and calls the routine
// found there. Drawings that differ in a detail share one routine with a parameter, bound by a
// small lambda in the table. Free-form outlines go through the canvas's current path: clear it,
// add lines, arcs or curves, then stroke. The table and BuiltinIconNames are indexed by the same
// id and must be kept in step.
constexpr float pi = 3.14159265358979f;

// The point list lives only as long as the calling expression, so its pointer is good for this
// call and no longer.
void poly(Canvas c, bool closed, float radius, std::initializer_list<P> points)
{
    c.Polyline(points.begin(), int(points.size()), closed, radius);
}

void fill(Canvas c, std::initializer_list<P> points)
{
    c.FillPolygon(points.begin(), int(points.size()));
}

// Mirrors a drawing left to right about the grid's middle.
struct Mirror {
    bool on;
    // A point at 13.4 goes to 10.6, as far from the middle line at 12 as before.
    float x(float u) const { return on ? 24.0f - u : u; }
    // pi - a flips the cosine and keeps the sine, so left and right swap while up and down stay. A
    // mirrored arc therefore runs with falling angles.
    float angle(float a) const { return on ? pi - a : a; }
};

// [SECTION] Shared drawings

void people(Canvas c, int count)
{
    // Three people stand symmetrically, the smaller side figures 7 units either side of the middle
    // one. Any other count draws the pair.
    if (count == 3) {
        c.Person(12.0f, 10.4f, 0.8f);
        c.PersonHalf(false, 5.0f, 12.0f, 0.6f);
        c.PersonHalf(true, 19.0f, 12.0f, 0.6f);
    } else {
        c.Person(9.4f, 10.6f, 0.8f);
        c.PersonHalf(true, 17.6f, 11.4f, 0.64f);
    }
}

// 0 a plus, 1 a minus, 2 a circle with a slash, at the upper right.
void person_with_badge(Canvas c, int badge)
{
    c.Person(9.6f, 12.0f, 0.9f);
    if (badge == 0) {
        c.Plus(18.4f, 7.4f, 3.0f);
    } else if (badge == 1) {
        c.Line(15.4f, 7.4f, 21.4f, 7.4f);
    } else {
        c.Circle(18.2f, 7.4f, 3.6f);
        // The slash reaches 2.55 units each way from the circle's centre, and 2.55 * 1.414 is
        // about 3.6, so its ends meet the ring.
        c.Line(15.65f, 4.85f, 20.75f, 9.95f);
    }
}

// 0: the frame on the right, the arrow pointing left; 1 mirrored.
void door_with_arrow(Canvas c, int side)
{
    Mirror m{side == 1};
    // Left open on the side the arrow passes through.
    poly(c, false, 1.0f, {P(m.x(13.4f), 3.4f), P(m.x(19.6f), 3.4f), P(m.x(19.6f), 20.6f), P(m.x(13.4f), 20.6f)});
    // The arrow's ends are written out for both sides instead of going through Mirror: 24 - 15.6 =
    // 8.4 and 24 - 3.6 = 20.4. Move one and the other has to follow.
    if (side == 0)
        c.Arrow(15.6f, 12.0f, 3.6f, 12.0f, 4.0f);
    else
        c.Arrow(8.4f, 12.0f, 20.4f, 12.0f, 4.0f);
}

// 0 the shackle centred with both legs; 1 moved right, only its right leg.
void padlock(Canvas c, int open)
{
    c.Rect(5.0f, 10.6f, 19.0f, 20.8f, 2.0f);
    c.PathClear();
    if (open == 0) {
        c.PathLineTo(8.2f, 10.6f);
        // With y down, pi to 2 pi runs over the top. A radius of 3.8 about 12 ends at 8.2 and
        // 15.8, straight above the feet of both legs.
        c.PathArcTo(12.0f, 7.2f, 3.8f, pi, 2.0f * pi);
        c.PathLineTo(15.8f, 10.6f);
    } else {
        // Moved right by one radius, the free end hangs at x = 12 and the remaining leg comes down
        // at 19.6, just past the body's right edge.
        c.PathArcTo(15.8f, 7.2f, 3.8f, pi, 2.0f * pi);
        c.PathLineTo(19.6f, 10.6f);
    }
    c.PathStroke(false, 0.0f);
    c.Dot(12.0f, 14.8f, 1.1f);
    c.Line(12.0f, 14.8f, 12.0f, 17.4f);
}

void check_circle(Canvas c)
{
    c.Circle(12.0f, 12.0f, 9.4f);
    poly(c, false, 1.0f, {P(7.2f, 12.0f), P(10.4f, 15.4f), P(16.8f, 8.2f)});
}

// The outline is stroked while eye sockets and nose are solid. The two tooth lines end on the
// jaw's lower edge at 20.8.
void skull(Canvas c)
{
    poly(c, true, 3.4f,
         {P(4.4f, 15.4f), P(4.4f, 10.4f), P(12.0f, 2.8f), P(19.6f, 10.4f), P(19.6f, 15.4f), P(16.2f, 17.4f),
          P(16.2f, 20.8f), P(7.8f, 20.8f), P(7.8f, 17.4f)});
    c.Disc(8.9f, 11.6f, 2.2f);
    c.Disc(15.1f, 11.6f, 2.2f);
    fill(c, {P(12.0f, 14.0f), P(13.4f, 16.8f), P(10.6f, 16.8f)});
    c.Line(10.3f, 18.2f, 10.3f, 20.8f);
    c.Line(13.7f, 18.2f, 13.7f, 20.8f);
}

// 1 adds a check mark over the bomb.
void bomb(Canvas c, int defused)
{
    c.Circle(10.6f, 15.0f, 6.4f);
    // Starts on the bomb's rim: (3.8, -5.2) from the centre is about 6.4 long, the circle's
    // radius.
    c.Line(14.4f, 9.8f, 16.4f, 7.6f);
    c.Arc(18.8f, 6.6f, 2.6f, -2.985f, 0.942f);
    if (defused) c.Check(10.6f, 15.4f, 0.62f);
}

// The blade points left, unlike the guns, whose barrels point right. The guard and the handle
// stand slightly apart from it so that the strokes do not merge.
void knife(Canvas c)
{
    poly(c, true, 1.0f, {P(2.4f, 13.2f), P(13.0f, 8.4f), P(13.0f, 14.4f)});
    c.Line(13.6f, 6.8f, 13.6f, 15.8f);
    c.Rect(14.6f, 9.8f, 21.6f, 13.0f, 1.0f);
}

void grenade(Canvas c)
{
    c.Circle(11.2f, 14.6f, 6.4f);
    // The neck ends at 8.0, just above the body's top at 14.6 - 6.4 = 8.2.
    c.Rect(9.6f, 4.8f, 12.8f, 8.0f, 1.0f);
    c.Arc(15.2f, 5.2f, 2.8f, -2.985f, pi / 4.0f);
}

// 1 adds the vertical bar of a plus inside the lens.
void magnifier(Canvas c, int plus)
{
    // Lens and handle have the same coordinates as in search, so the icons match side by side;
    // change them together.
    c.Circle(10.4f, 10.4f, 6.6f);
    c.Line(15.2f, 15.2f, 20.8f, 20.8f);
    c.Line(7.4f, 10.4f, 13.4f, 10.4f);
    if (plus) c.Line(10.4f, 7.4f, 10.4f, 13.4f);
}

// 0 points left (undo), 1 mirrored.
void curved_arrow(Canvas c, int side)
{
    Mirror m{side == 1};
    c.PathClear();
    c.PathLineTo(m.x(4.6f), 9.2f);
    c.PathLineTo(m.x(14.0f), 9.2f);
    // The half circle of radius 5 about y = 14.2 joins the upper line at 9.2 to the lower one at
    // 19.2. Mirrored, it runs from 3 pi / 2 down to pi / 2 and bulges left.
    c.PathArcTo(m.x(14.0f), 14.2f, 5.0f, m.angle(-pi * 0.5f), m.angle(pi * 0.5f));
    c.PathLineTo(m.x(8.4f), 19.2f);
    c.PathStroke(false, 0.0f);
    c.ArrowHead(m.x(4.6f), 9.2f, m.angle(pi), 4.0f);
}

// [SECTION] Game world

void fire(Canvas c)
{
    c.PathClear();
    c.PathLineTo(12.0f, 2.4f);
    c.PathBezierTo(18.4f, 9.0f, 19.2f, 14.6f, 15.4f, 18.4f);
    c.PathBezierTo(12.2f, 22.0f, 6.4f, 21.2f, 5.2f, 16.0f);
    c.PathBezierTo(4.2f, 11.4f, 8.8f, 8.0f, 12.0f, 2.4f);
    c.PathStroke(true, 0.0f);
    // The inner flame is a second closed path. Without this clear it would be appended to the
    // outer one. Both flames begin and end on the same point, so closing them adds no visible
    // edge.
    c.PathClear();
    c.PathLineTo(12.0f, 11.8f);
    c.PathBezierTo(14.8f, 14.6f, 14.4f, 17.8f, 12.2f, 19.2f);
    c.PathBezierTo(9.6f, 17.8f, 9.2f, 14.6f, 12.0f, 11.8f);
    c.PathStroke(true, 0.0f);
}

void explosion(Canvas c)
{
    static const float angles[14] = {-90, -62, -28, 8, 42, 74, 110, 140, 168, 198, 228, 258, 292, 322};
    // Long and short radii alternate, 8.2 to 9.9 for the tips and 4.1 to 4.9 for the notches, and
    // their unevenness gives the ragged look. The first tip lies at (12, 2.1).
    static const float radii[14] = {9.9f, 4.3f, 8.4f, 4.8f, 9.5f, 4.1f, 9.0f, 4.7f, 9.8f, 4.2f, 8.2f, 4.9f, 9.4f, 4.4f};
    P p[14];
    for (int i = 0; i < 14; ++i) {
        float a = angles[i] * pi / 180.0f;
        p[i] = P(12.0f + radii[i] * std::cos(a), 12.0f + radii[i] * std::sin(a));
    }
    c.Polyline(p, 14, true, 0.35f);
}

// Parts meet by sharing coordinates: the barrel starts at the receiver's right edge 15.4, the
// stock ends at its left edge 5.6, and grip and magazine hang from its lower edge 13.8. The other
// long guns are built the same way, so moving a body means moving what is attached to it.
void rifle(Canvas c)
{
    c.Rect(5.6f, 9.8f, 15.4f, 13.8f, 1.0f);
    c.Line(15.4f, 11.2f, 22.2f, 11.2f);
    c.Line(9.6f, 13.8f, 8.4f, 18.4f);
    c.Rect(10.8f, 13.8f, 13.4f, 19.2f, 1.0f);
    c.Line(1.8f, 11.8f, 5.6f, 11.8f);
    c.Line(9.4f, 8.2f, 12.4f, 8.2f);
}

void sniper(Canvas c)
{
    c.Rect(6.0f, 11.2f, 15.6f, 14.6f, 1.0f);
    c.Line(15.6f, 12.6f, 22.4f, 12.6f);
    c.Rect(8.6f, 6.6f, 16.0f, 9.2f, 1.0f);
    // Two mounts fill the gap between the scope's lower edge at 9.2 and the body's upper edge at
    // 11.2.
    c.Line(10.4f, 9.2f, 10.4f, 11.2f);
    c.Line(14.2f, 9.2f, 14.2f, 11.2f);
    c.Line(10.2f, 14.6f, 9.0f, 19.0f);
    c.Line(1.6f, 12.8f, 6.0f, 12.8f);
}

void pistol(Canvas c)
{
    c.Rect(3.6f, 6.8f, 19.2f, 10.8f, 1.0f);
    // The grip is open at the top because both ends lie on the slide's lower edge, which already
    // draws that side.
    poly(c, false, 1.0f, {P(7.8f, 10.8f), P(6.4f, 19.4f), P(11.6f, 19.4f), P(12.0f, 10.8f)});
    c.Arc(11.2f, 11.6f, 2.8f, 0.0f, 3.0f * pi / 4.0f);
}

void shotgun(Canvas c)
{
    c.Rect(6.0f, 10.2f, 14.6f, 13.6f, 1.0f);
    // Two parallel barrels instead of one, both starting at the body's right edge.
    c.Line(14.6f, 10.8f, 22.2f, 10.8f);
    c.Line(14.6f, 13.0f, 22.2f, 13.0f);
    c.Line(9.6f, 13.6f, 8.4f, 18.2f);
    c.Line(1.8f, 11.8f, 6.0f, 11.8f);
}

void machine_gun(Canvas c)
{
    c.Rect(6.6f, 8.8f, 15.4f, 12.6f, 1.0f);
    c.Line(15.4f, 10.2f, 22.2f, 10.2f);
    c.Line(10.2f, 12.6f, 9.0f, 16.6f);
    // The round magazine tops out at 17.4 - 3.6 = 13.8, clear of the body's lower edge at 12.6.
    c.Circle(13.2f, 17.4f, 3.6f);
    c.Line(1.8f, 10.8f, 6.6f, 10.8f);
}

void c4(Canvas c)
{
    c.Rect(3.0f, 7.8f, 21.0f, 19.0f, 2.0f);
    c.Rect(9.2f, 4.4f, 14.8f, 7.8f, 1.0f);
    c.Line(3.0f, 13.4f, 21.0f, 13.4f);
    c.Dot(17.2f, 10.6f, 1.1f);
}

void crosshair(Canvas c)
{
    c.Circle(12.0f, 12.0f, 7.2f);
    // The four ticks straddle the ring: this one runs from 1.8 to 6.2 and crosses it at 12 - 7.2 =
    // 4.8. They stop well short of the middle dot.
    c.Line(12.0f, 1.8f, 12.0f, 6.2f);
    c.Line(12.0f, 17.8f, 12.0f, 22.2f);
    c.Line(1.8f, 12.0f, 6.2f, 12.0f);
    c.Line(17.8f, 12.0f, 22.2f, 12.0f);
    c.Dot(12.0f, 12.0f, 1.3f);
}

void scope(Canvas c)
{
    c.Rect(4.2f, 9.2f, 19.8f, 14.8f, 2.8f);
    c.Line(2.2f, 8.2f, 2.2f, 15.8f);
    c.Line(21.8f, 8.2f, 21.8f, 15.8f);
    c.Rect(10.4f, 5.8f, 13.6f, 9.2f, 1.0f);
}

void helmet(Canvas c)
{
    // The dome's ends land on the brim's upper edge at 3.6 and 20.4, and the brim sticks out one
    // unit on either side.
    c.Arc(12.0f, 15.0f, 8.4f, pi, 2.0f * pi);
    c.Rect(2.6f, 15.0f, 21.4f, 18.4f, 1.0f);
    c.Line(12.0f, 6.8f, 12.0f, 9.6f);
}

// The outline is symmetrical about x = 12, so a corner moved on one side needs its partner moved
// too, such as 9.2 and 14.8.
void vest(Canvas c)
{
    poly(c, true, 2.0f,
         {P(9.2f, 3.4f), P(14.8f, 3.4f), P(15.2f, 5.8f), P(18.8f, 6.8f), P(20.4f, 10.0f), P(18.2f, 11.4f),
          P(18.2f, 20.6f), P(5.8f, 20.6f), P(5.8f, 11.4f), P(3.6f, 10.0f), P(5.2f, 6.8f), P(8.8f, 5.8f)});
    c.Line(5.8f, 14.2f, 18.2f, 14.2f);
}

void medal(Canvas c)
{
    c.Line(7.2f, 2.6f, 10.6f, 9.2f);
    c.Line(16.8f, 2.6f, 13.4f, 9.2f);
    c.Circle(12.0f, 15.4f, 6.0f);
    // Five tips at radius 3.2 alternate with five notches at 0.44 of that, turned by 36 degrees.
    // The first tip is at (12, 12.2), straight up. The shape is concave, so it needs a fill that
    // handles more than convex polygons.
    P p[10];
    for (int i = 0; i < 5; ++i) {
        float outer = (-90.0f + 72.0f * float(i)) * pi / 180.0f;
        float inner = (-54.0f + 72.0f * float(i)) * pi / 180.0f;
        p[2 * i] = P(12.0f + 3.2f * std::cos(outer), 15.4f + 3.2f * std::sin(outer));
        p[2 * i + 1] = P(12.0f + 0.44f * 3.2f * std::cos(inner), 15.4f + 0.44f * 3.2f * std::sin(inner));
    }
    c.FillPolygon(p, 10);
}

void trophy(Canvas c)
{
    poly(c, true, 2.0f, {P(7.0f, 3.0f), P(17.0f, 3.0f), P(16.4f, 11.2f), P(12.0f, 14.2f), P(7.6f, 11.2f)});
    // The handles mirror each other: pi - 1.414 is about 1.728, and 24 - 6.4 = 17.6.
    c.Arc(6.4f, 6.2f, 3.2f, 1.414f, 3.0f * pi / 2.0f);
    c.Arc(17.6f, 6.2f, 3.2f, -pi / 2.0f, 1.728f);
    c.Line(12.0f, 14.2f, 12.0f, 17.8f);
    poly(c, true, 1.0f, {P(8.4f, 21.0f), P(9.4f, 17.8f), P(14.6f, 17.8f), P(15.6f, 21.0f)});
}

void flag(Canvas c)
{
    c.Line(5.2f, 2.8f, 5.2f, 21.2f);
    // The cloth's left edge lies on the pole, and its slant comes from the right side sitting 2.8
    // lower.
    poly(c, true, 1.0f, {P(5.2f, 4.2f), P(19.6f, 7.0f), P(19.6f, 13.8f), P(5.2f, 11.0f)});
}

void rocket(Canvas c)
{
    poly(c, true, 2.0f, {P(12.0f, 2.4f), P(15.6f, 8.2f), P(15.6f, 15.8f), P(8.4f, 15.8f), P(8.4f, 8.2f)});
    // The fins are open shapes whose ends touch the hull at 8.4 and 15.6, so the hull's own stroke
    // closes them.
    poly(c, false, 1.0f, {P(8.4f, 11.6f), P(4.2f, 16.8f), P(8.4f, 16.8f)});
    poly(c, false, 1.0f, {P(15.6f, 11.6f), P(19.8f, 16.8f), P(15.6f, 16.8f)});
    c.Circle(12.0f, 9.4f, 1.8f);
    poly(c, false, 1.0f, {P(9.8f, 18.0f), P(12.0f, 21.6f), P(14.2f, 18.0f)});
}

void globe(Canvas c)
{
    c.Circle(12.0f, 12.0f, 9.4f);
    c.Line(2.6f, 12.0f, 21.4f, 12.0f);
    // Both meridians run from pole to pole. A curve passes its control points at a distance: at
    // half way x is 0.25 * 12 + 0.75 * 7.4 = 8.55, not 7.4.
    c.Bezier(12.0f, 2.6f, 7.4f, 8.9f, 7.4f, 15.1f, 12.0f, 21.4f);
    c.Bezier(12.0f, 2.6f, 16.6f, 8.9f, 16.6f, 15.1f, 12.0f, 21.4f);
}

void sun(Canvas c)
{
    c.Circle(12.0f, 12.0f, 4.6f);
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees leaves no ray exactly upright or level. The rays begin at 7.4,
        // a gap of 2.8 from the disc's rim.
        float a = pi / 8.0f + float(i) * pi / 4.0f, cs = std::cos(a), sn = std::sin(a);
        c.Line(12.0f + 7.4f * cs, 12.0f + 7.4f * sn, 12.0f + 10.0f * cs, 12.0f + 10.0f * sn);
    }
}

void moon(Canvas c)
{
    c.PathClear();
    c.PathArcTo(12.0f, 12.0f, 9.0f, 0.0f, 3.0f * pi / 2.0f);
    // Cuts the bite out of the disc. The arc of radius 6.36 about (16.5, 7.5) starts at (12, 3),
    // where the outer arc ended, and returns with falling angles to (21, 12), where that one
    // began. Moving either circle breaks the joins.
    c.PathArcTo(16.5f, 7.5f, 6.36f, 5.0f * pi / 4.0f, pi / 4.0f);
    c.PathStroke(true, 1.0f);
}

void cloud(Canvas c)
{
    c.PathClear();
    // Three arcs joined end to end: this one ends at (7, 10.5), the next spans to (17, 10.5), and
    // the third drops to (17, 18.5). Closing the path draws the flat base back to (7, 18.5).
    c.PathArcTo(7.0f, 14.5f, 4.0f, pi / 2.0f, 3.0f * pi / 2.0f);
    c.PathArcTo(12.0f, 10.5f, 5.0f, pi, 2.0f * pi);
    c.PathArcTo(17.0f, 14.5f, 4.0f, 3.0f * pi / 2.0f, 5.0f * pi / 2.0f);
    c.PathStroke(true, 1.0f);
}

// A hierarchy, not a plant: one parent box with a trunk leading to two child boxes. The branches
// at 11.2 and 18.4 are the children's middle heights.
void tree(Canvas c)
{
    c.Rect(2.8f, 2.8f, 9.2f, 8.4f, 1.0f);
    poly(c, false, 2.0f, {P(6.0f, 8.4f), P(6.0f, 18.4f), P(13.6f, 18.4f)});
    c.Line(6.0f, 11.2f, 13.6f, 11.2f);
    c.Rect(13.6f, 8.6f, 21.2f, 13.8f, 1.0f);
    c.Rect(13.6f, 15.8f, 21.2f, 21.0f, 1.0f);
}

void gem(Canvas c)
{
    poly(c, true, 1.0f, {P(7.6f, 3.6f), P(16.4f, 3.6f), P(21.0f, 10.0f), P(12.0f, 20.6f), P(3.0f, 10.0f)});
    c.Line(3.0f, 10.0f, 21.0f, 10.0f);
    // The two facet lines start at the upper corners, bend where they cross the girdle at y = 10,
    // and meet in the bottom tip.
    poly(c, false, 1.0f, {P(7.6f, 3.6f), P(9.4f, 10.0f), P(12.0f, 20.6f)});
    poly(c, false, 1.0f, {P(16.4f, 3.6f), P(14.6f, 10.0f), P(12.0f, 20.6f)});
}

void key(Canvas c)
{
    c.Circle(7.6f, 9.8f, 4.6f);
    c.Dot(7.6f, 9.8f, 1.2f);
    // The shaft begins 3.2 right of and 3.2 below the ring's centre, about 4.5 units out, so it
    // meets the ring of radius 4.6.
    c.Line(10.8f, 13.0f, 20.4f, 20.8f);
    c.Line(17.0f, 18.0f, 19.0f, 15.8f);
    c.Line(19.6f, 20.0f, 21.4f, 17.8f);
}

void mask(Canvas c)
{
    poly(c, true, 3.2f,
         {P(4.2f, 12.8f), P(4.2f, 7.8f), P(12.0f, 3.2f), P(19.8f, 7.8f), P(19.8f, 12.8f), P(15.4f, 15.4f),
          P(15.4f, 18.6f), P(8.6f, 18.6f), P(8.6f, 15.4f)});
    c.Disc(8.9f, 10.0f, 2.1f);
    c.Disc(15.1f, 10.0f, 2.1f);
    // The filter at the chin is a ring that overlaps the mask's lower edge at 18.6; being stroked,
    // it lets that edge show through.
    c.Circle(12.0f, 19.4f, 2.4f);
}

void compass(Canvas c)
{
    c.Circle(12.0f, 12.0f, 9.4f);
    // The needle is a rhombus with point symmetry about (12, 12): its tips (16.6, 7.4) and (7.4,
    // 16.6) sum to 24 on both axes, as do the corners at 14 and 10.
    poly(c, true, 1.0f, {P(16.6f, 7.4f), P(14.0f, 14.0f), P(7.4f, 16.6f), P(10.0f, 10.0f)});
}

void health(Canvas c)
{
    // A single outline of twelve corners, not two crossed bars, whose strokes would show in the
    // middle. The arms are 5.2 wide.
    poly(c, true, 1.0f,
         {P(9.4f, 3.2f), P(14.6f, 3.2f), P(14.6f, 9.4f), P(20.8f, 9.4f), P(20.8f, 14.6f), P(14.6f, 14.6f),
          P(14.6f, 20.8f), P(9.4f, 20.8f), P(9.4f, 14.6f), P(3.2f, 14.6f), P(3.2f, 9.4f), P(9.4f, 9.4f)});
}

// [SECTION] Interface

void backpack(Canvas c)
{
    c.Rect(5.0f, 7.2f, 19.0f, 21.0f, 3.2f);
    // The carrying loop stands on the bag's upper edge: its centre is at that height, so both ends
    // land on y = 7.2.
    c.Arc(12.0f, 7.2f, 3.2f, pi, 2.0f * pi);
    c.Rect(8.4f, 13.4f, 15.6f, 18.2f, 1.2f);
    c.Line(8.4f, 15.6f, 15.6f, 15.6f);
}

void cart(Canvas c)
{
    // One stroke draws handle, front, floor, back and rim, the rim coming back to the sloping
    // front. The wheels are separate circles below it.
    poly(c, false, 1.0f,
         {P(2.4f, 3.6f), P(5.2f, 3.6f), P(7.6f, 15.4f), P(18.6f, 15.4f), P(20.8f, 7.2f), P(6.2f, 7.2f)});
    c.Circle(9.0f, 19.4f, 1.6f);
    c.Circle(17.2f, 19.4f, 1.6f);
}

void house_plus(Canvas c)
{
    poly(c, false, 1.0f, {P(3.2f, 11.2f), P(12.0f, 3.6f), P(20.8f, 11.2f)});
    // The walls start a little below the roof line and are open at the top, since the roof closes
    // the house.
    poly(c, false, 1.0f, {P(5.6f, 9.4f), P(5.6f, 20.4f), P(18.4f, 20.4f), P(18.4f, 9.4f)});
    c.Plus(12.0f, 14.6f, 3.0f);
}

void power(Canvas c)
{
    // The arc goes round from just right of the top to just left of it, leaving 1.4 radians open
    // for the upright bar.
    c.Arc(12.0f, 13.0f, 8.0f, -pi * 0.5f + 0.7f, 1.5f * pi - 0.7f);
    c.Line(12.0f, 2.6f, 12.0f, 11.0f);
}

void refresh(Canvas c)
{
    // The sweep is 5.4 of about 6.28 radians, so a gap of roughly 0.9 is left in front of the
    // arrowhead. Head and arc both use a1, so changing it moves them together.
    constexpr float a0 = -1.0f, a1 = 4.4f, r = 7.6f;
    c.Arc(12.0f, 12.0f, r, a0, a1);
    // The head follows the arc's clockwise tangent at its end.
    c.ArrowHead(12.0f + r * std::cos(a1), 12.0f + r * std::sin(a1), std::atan2(std::cos(a1), -std::sin(a1)), 3.4f);
}

void search(Canvas c)
{
    c.Circle(10.4f, 10.4f, 6.6f);
    c.Line(15.2f, 15.2f, 20.8f, 20.8f);
}

void save(Canvas c)
{
    // The fifth corner cuts off the upper right, as on a floppy disk. Label and shutter rest on
    // the lower and upper edges, so the shutter can stay open at the top.
    poly(c, true, 1.0f, {P(4.0f, 4.0f), P(16.6f, 4.0f), P(20.0f, 7.4f), P(20.0f, 20.0f), P(4.0f, 20.0f)});
    c.Rect(7.6f, 13.4f, 16.4f, 20.0f, 1.0f);
    poly(c, false, 0.5f, {P(7.6f, 4.0f), P(7.6f, 8.2f), P(14.4f, 8.2f), P(14.4f, 4.0f)});
}

// 0 down into the tray, 1 up out of it.
void transfer(Canvas c, int up)
{
    // The same shaft with its ends swapped. It stops at 15, inside the tray's walls but well above
    // its floor at 20.4.
    if (up)
        c.Arrow(12.0f, 15.0f, 12.0f, 3.4f, 5.0f);
    else
        c.Arrow(12.0f, 3.4f, 12.0f, 15.0f, 5.0f);
    poly(c, false, 1.0f, {P(3.6f, 15.6f), P(3.6f, 20.4f), P(20.4f, 20.4f), P(20.4f, 15.6f)});
}

void send(Canvas c)
{
    poly(c, true, 1.0f, {P(2.8f, 11.4f), P(21.2f, 3.0f), P(14.4f, 21.0f), P(11.2f, 13.0f)});
    // The fold runs from the notch to the far tip, both corners of the outline above.
    c.Line(11.2f, 13.0f, 21.2f, 3.0f);
}

void wrench(Canvas c)
{
    // An open jaw facing the upper right, the handle running to the lower left.
    c.Arc(16.0f, 8.0f, 4.8f, 0.035f, 4.48f);
    poly(c, true, 1.0f, {P(11.4f, 10.4f), P(13.6f, 12.6f), P(6.0f, 20.2f), P(3.8f, 18.0f)});
}

// The two sheets overlap between 9.6 and 14.4, where both outlines show, since neither rectangle
// is filled.
void copy(Canvas c)
{
    c.Rect(2.8f, 2.8f, 14.4f, 14.4f, 2.0f);
    c.Rect(9.6f, 9.6f, 21.2f, 21.0f, 2.0f);
}

void gear(Canvas c)
{
    c.Circle(12.0f, 12.0f, 6.4f);
    c.Circle(12.0f, 12.0f, 2.6f);
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * pi / 4.0f + pi / 8.0f, cs = std::cos(a), sn = std::sin(a);
        // The teeth start on the outer ring's own radius, so they touch it, unlike the sun's rays,
        // which stand clear.
        c.Line(12.0f + 6.4f * cs, 12.0f + 6.4f * sn, 12.0f + 10.0f * cs, 12.0f + 10.0f * sn);
    }
}

void loader(Canvas c)
{
    for (int i = 0; i < 8; ++i) {
        // Starts at the top: the first spoke runs from (12, 7) to (12, 2.6). The spokes are alike,
        // with no fading built into the drawing.
        float a = float(i) * pi / 4.0f - pi / 2.0f, cs = std::cos(a), sn = std::sin(a);
        c.Line(12.0f + 5.0f * cs, 12.0f + 5.0f * sn, 12.0f + 9.4f * cs, 12.0f + 9.4f * sn);
    }
}

void sparkle(Canvas c)
{
    // Four tips 9.4 from the centre and four notches 2.2 off it on both axes, listed in turn
    // clockwise from the top.
    poly(c, true, 1.0f,
         {P(12.0f, 2.6f), P(14.2f, 9.8f), P(21.4f, 12.0f), P(14.2f, 14.2f), P(12.0f, 21.4f), P(9.8f, 14.2f),
          P(2.6f, 12.0f), P(9.8f, 9.8f)});
}

// [SECTION] Dispatch

using Routine = void (*)(Canvas);

// Slots are numbered as in BuiltinIconNames, so a routine must move whenever its name does. A
// chained assignment gives one drawing to several ids. The lambdas capture nothing, which is what
// lets them turn into plain function pointers.
constexpr std::array<Routine, 256> make_table()
{
    // Value-initialised, so a slot that is not assigned below holds null, which DrawBuiltinIcon
    // tests for.
    std::array<Routine, 256> t{};
    t[0] = t[103] = [](Canvas c) { people(c, 3); };
    t[1] = [](Canvas c) { people(c, 2); };
    t[2] = backpack;
    t[3] = cart;
    t[5] = house_plus;
    t[6] = [](Canvas c) { door_with_arrow(c, 0); };
    t[7] = crosshair;
    t[8] = [](Canvas c) { c.Person(12.0f, 12.0f, 1.0f); };
    t[9] = trophy;
    t[10] = gear;
    t[11] = [](Canvas c) { door_with_arrow(c, 1); };
    t[14] = power;
    t[16] = t[92] = [](Canvas c) { person_with_badge(c, 0); };
    t[18] = t[58] = skull;
    t[20] = t[44] = knife;
    t[21] = t[45] = grenade;
    t[22] = explosion;
    t[23] = fire;
    t[36] = health;
    t[38] = rifle;
    t[40] = sniper;
    t[41] = shotgun;
    t[42] = machine_gun;
    t[43] = pistol;
    t[46] = c4;
    t[47] = rocket;
    t[48] = helmet;
    t[49] = vest;
    t[52] = mask;
    t[54] = scope;
    t[62] = t[64] = [](Canvas c) { c.Star(true, 12.0f, 12.4f, 9.6f); };
    t[63] = medal;
    t[65] = [](Canvas c) { c.Star(false, 12.0f, 12.4f, 9.6f); };
    t[74] = gem;
    t[76] = t[104] = [](Canvas c) { padlock(c, 0); };
    t[77] = [](Canvas c) { padlock(c, 1); };
    t[80] = key;
    t[88] = DrawMicrophone;
    t[89] = [](Canvas c) {
        DrawMicrophone(c);
        // The same slash as on the crossed-out eye, so both muted icons read alike.
        c.Line(3.8f, 3.8f, 20.2f, 20.2f);
    };
    t[93] = [](Canvas c) { person_with_badge(c, 1); };
    t[94] = [](Canvas c) { person_with_badge(c, 2); };
    t[101] = t[108] = [](Canvas c) { bomb(c, 0); };
    t[102] = flag;
    t[106] = t[208] = check_circle;
    t[107] = t[131] = DrawEyeOutline;
    t[109] = [](Canvas c) { bomb(c, 1); };
    t[112] = [](Canvas c) { poly(c, false, 1.0f, {P(2.88f, 12.0f), P(8.96f, 18.46f), P(21.12f, 4.78f)}); };
    t[113] = t[122] = [](Canvas c) { c.Cross(12.0f, 12.0f, 6.4f); };
    t[114] = [](Canvas c) { c.Plus(12.0f, 12.0f, 7.4f); };
    t[115] = [](Canvas c) { c.Line(4.6f, 12.0f, 19.4f, 12.0f); };
    t[116] = [](Canvas c) { poly(c, false, 1.0f, {P(17.0f, 5.8f), P(8.6f, 12.0f), P(17.0f, 18.2f)}); };
    t[117] = [](Canvas c) { poly(c, false, 1.0f, {P(7.0f, 5.8f), P(15.4f, 12.0f), P(7.0f, 18.2f)}); };
    t[118] = [](Canvas c) { poly(c, false, 1.0f, {P(5.8f, 17.0f), P(12.0f, 8.6f), P(18.2f, 17.0f)}); };
    t[119] = [](Canvas c) { poly(c, false, 1.0f, {P(5.8f, 7.0f), P(12.0f, 15.4f), P(18.2f, 7.0f)}); };
    t[127] = refresh;
    t[128] = search;
    t[132] = [](Canvas c) {
        DrawEyeOutline(c);
        c.Line(3.8f, 3.8f, 20.2f, 20.2f);
    };
    t[140] = save;
    t[143] = copy;
    t[144] = [](Canvas c) { poly(c, true, 2.0f, {P(6.8f, 4.0f), P(19.8f, 12.0f), P(6.8f, 20.0f)}); };
    t[152] = [](Canvas c) { curved_arrow(c, 0); };
    t[153] = [](Canvas c) { curved_arrow(c, 1); };
    t[159] = [](Canvas c) { magnifier(c, 1); };
    t[160] = [](Canvas c) { magnifier(c, 0); };
    t[173] = [](Canvas c) { transfer(c, 0); };
    t[174] = [](Canvas c) { transfer(c, 1); };
    t[185] = tree;
    t[212] = loader;
    t[217] = send;
    t[219] = sparkle;
    t[220] = globe;
    t[234] = sun;
    t[235] = moon;
    t[236] = cloud;
    t[238] = compass;
    t[244] = wrench;
    return t;
}

// Being a compile-time constant, the table is ready before any dynamic initialisation runs.
constexpr std::array<Routine, 256> table = make_table();

} // namespace

void DrawEyeOutline(Canvas c)
{
    c.PathClear();
    c.PathLineTo(2.2f, 12.0f);
    // The two lids share their corners at 2.2 and 21.8. The upper one peaks at 0.25 * 12 + 0.75 *
    // 5.6 = 7.2, and the iris, reaching up to 8.6, stays inside.
    c.PathBezierTo(7.0f, 5.6f, 17.0f, 5.6f, 21.8f, 12.0f);
    c.PathBezierTo(17.0f, 18.4f, 7.0f, 18.4f, 2.2f, 12.0f);
    c.PathStroke(true, 0.0f);
    c.Circle(12.0f, 12.0f, 3.4f);
}

void DrawMicrophone(Canvas c)
{
    c.Rect(9.2f, 2.6f, 14.8f, 13.4f, 2.8f);
    // With y down, 0 to pi is the lower half circle. Its lowest point is 12 + 5.6 = 17.6, where
    // the stand begins.
    c.Arc(12.0f, 12.0f, 5.6f, 0.0f, pi);
    c.Line(12.0f, 17.6f, 12.0f, 21.2f);
}

void DrawBuiltinIcon(Canvas canvas, int id)
{
    // The range is tested before the id is used as an index. An id out of range or with an empty
    // slot draws nothing and reports nothing.
    if (id < 0 || id > 255 || !table[size_t(id)]) return;
    table[size_t(id)](canvas);
}

// [SECTION] Names

const char* const BuiltinIconNames[256] = {
    "People", "Friends", "Backpack", "Cart", "Shield", "HousePlus", "DoorIn", "Crosshair", "Person",
    "Trophy", "Gear", "DoorOut", "Newspaper", "Envelope", "Power", "Question", "PersonPlus",
    "Calendar", "Skull", "Headshot", "KnifeKill", "GrenadeKill", "Explosion", "Fire", "Wallbang",
    "LongShot", "NoScope", "Backstab", "Assist", "Revenge", "FirstBlood", "DoubleKill", "Streak",
    "Damage", "HitMarker", "Armour", "Health", "Ammo", "Rifle", "Smg", "Sniper", "Shotgun",
    "MachineGun", "Pistol", "Knife", "GrenadeItem", "C4", "Rocket", "Helmet", "Vest", "Boots",
    "Gloves", "Mask", "Magazine", "Scope", "Suppressor", "Laser", "Grip", "Kills", "Deaths", "Ratio",
    "Accuracy", "Score", "Medal", "Star", "StarOutline", "Crown", "Chevron", "Level", "Graph",
    "TrendUp", "TrendDown", "Coin", "Cash", "Gem", "PriceTag", "Lock", "Unlock", "Crate", "Gift",
    "Key", "Percent", "Restock", "Timer", "Trash", "Bundle", "Chat", "TeamChat", "Mic", "MicMute",
    "Speaker", "SpeakerMute", "AddFriend", "RemoveFriend", "Block", "Report", "Online", "Offline",
    "Map", "ModeTdm", "ModeFfa", "ModeBomb", "Flag", "Players", "Private", "Host", "Ready", "Spectate",
    "Bomb", "Defuse", "Round", "Clock", "Check", "Cross", "Plus", "Minus", "ChevronLeft",
    "ChevronRight", "ChevronUp", "ChevronDown", "ArrowLeft", "ArrowRight", "Close", "Menu", "More",
    "Info", "Warning", "Refresh", "Search", "Filter", "Sort", "Eye", "EyeOff", "Volume", "Brightness",
    "Fullscreen", "Keyboard", "Mouse", "Monitor", "Ping", "Save", "Folder", "Edit", "Copy", "Play",
    "Pause", "Stop", "SkipBack", "SkipForward", "Record", "Repeat", "Shuffle", "Undo", "Redo", "Cut",
    "Clipboard", "Paste", "Link", "Unlink", "ZoomIn", "ZoomOut", "Move", "Rotate", "Crop", "Scale",
    "Pointer", "Ruler", "Magnet", "File", "FileText", "FilePlus", "FolderOpen", "Image", "Download",
    "Upload", "Archive", "Code", "Terminal", "Database", "Server", "Package", "Recent", "Table", "Tag",
    "Hash", "Tree", "Chart", "Home", "ArrowUp", "ArrowDown", "ExternalLink", "Sidebar", "Panel",
    "Columns", "Grid", "List", "Layers", "Maximize", "Restore", "Minimize", "MoreVertical",
    "DragHandle", "History", "Frame", "FrameAll", "Focus", "Bell", "BellOff", "CheckCircle", "XCircle",
    "AlertCircle", "Help", "Loader", "Pin", "Bookmark", "Heart", "Share", "Send", "Inbox", "Sparkle",
    "Globe", "Cube", "Wire", "Road", "Street", "Route", "Zone", "Marker", "Boundary", "Chunk",
    "Stream", "Texture", "Traffic", "Gauge", "Sun", "Moon", "Cloud", "MapPin", "Compass", "Palette",
    "Brush", "Camera", "Bulb", "Bug", "Wrench", "Wifi", "Battery", "Cpu", "Plug", "Music", "Video",
    "Headphones", "Gamepad", "Book", "Sliders", "Flask"
};

} // namespace TlnGui
