// [SECTION] Shared drawings
// [SECTION] Game world
// [SECTION] Interface
// [SECTION] More of the set
// [SECTION] Dispatch
// [SECTION] Names
//
// Coordinates are icon units on the 24 x 24 grid, y down; most shapes stay
// within 2..22. Solid parts use the fill primitives, everything else is
// stroked; no routine picks a colour.
#include "gui/draw/icons/set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace TlnGui {

namespace {

using Canvas = const IconCanvas&;
using P = ImVec2;

constexpr float pi = 3.14159265358979f;

// The points come last so that a call can end in a braced list. That list lives until the call
// returns, so the pointer handed to Polyline is good for the length of this call and no longer.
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
    // When off, both helpers return their input, so one set of coordinates serves both directions.
    // When on, x 4.6 becomes 19.4, an angle of 0 (right) becomes pi (left), and -pi/2 (up) becomes
    // 3 pi/2, which is still up.
    bool on;
    float x(float u) const { return on ? 24.0f - u : u; }
    float angle(float a) const { return on ? pi - a : a; }
};

// An arc run clockwise from a0 to a1 with an arrow head at its end (at its
// start, pointing back, when `back`).
void arc_arrow(Canvas c, float cx, float cy, float r, float a0, float a1, float head, bool back = false)
{
    c.Arc(cx, cy, r, a0, a1);
    float a = back ? a0 : a1;
    // The derivative of (cos a, sin a) is (-sin a, cos a). At a = 0, the rightmost point, that is
    // (0, 1): downwards on a y-down grid, hence clockwise.
    float dx = -std::sin(a), dy = std::cos(a); // the clockwise tangent
    // A head at the start must point out of the arc, against the direction in which it is run, so
    // the tangent is reversed.
    if (back) dx = -dx, dy = -dy;
    c.ArrowHead(cx + r * std::cos(a), cy + r * std::sin(a), std::atan2(dy, dx), head);
}

// [SECTION] Shared drawings

void people(Canvas c, int count)
{
    // Any count other than 3 gives the pair. In the group of three the side figures stand at x 5
    // and 19, an equal 7 units from the middle one.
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
        // The slash is a diameter of the circle at 45 degrees: 3.6 x 0.7071 = 2.55, so it runs
        // from 18.2 - 2.55 = 15.65 to 20.75. A change of the radius or centre has to be carried
        // over to these ends.
        c.Line(15.65f, 4.85f, 20.75f, 9.95f);
    }
}

// 0: the frame on the right, the arrow pointing left; 1 mirrored.
void door_with_arrow(Canvas c, int side)
{
    // The frame alone goes through the mirror. The arrow for side 1 is already written mirrored:
    // 24 - 15.6 = 8.4 and 24 - 3.6 = 20.4.
    Mirror m{side == 1};
    poly(c, false, 1.0f, {P(m.x(13.4f), 3.4f), P(m.x(19.6f), 3.4f), P(m.x(19.6f), 20.6f), P(m.x(13.4f), 20.6f)});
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
        // With y down a negative sine is up, so pi to 2 pi is the upper half, run from left to
        // right. It starts at x 12 - 3.8 = 8.2 and ends at 15.8, the x of the two legs, which
        // therefore stand upright.
        c.PathArcTo(12.0f, 7.2f, 3.8f, pi, 2.0f * pi);
        c.PathLineTo(15.8f, 10.6f);
    } else {
        // The centre has moved by one radius, 3.8, so the free left end hangs at x 12 and the
        // right leg comes down at 19.6. The path starts with the arc, which is why there is no
        // left leg.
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

// Several icons build on this drawing and add lines in the corners around it, so the outline
// should stay clear of the upper left and upper right. The eyes and nose are solid, the rest is
// stroked.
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
    // This line starts on the bomb's rim: it is sqrt(3.8 x 3.8 + 5.2 x 5.2) = 6.44 from the
    // centre, against a radius of 6.4.
    c.Line(14.4f, 9.8f, 16.4f, 7.6f);
    c.Arc(18.8f, 6.6f, 2.6f, -2.985f, 0.942f);
    if (defused) c.Check(10.6f, 15.4f, 0.62f);
}

void knife(Canvas c)
{
    poly(c, true, 1.0f, {P(2.4f, 13.2f), P(13.0f, 8.4f), P(13.0f, 14.4f)});
    c.Line(13.6f, 6.8f, 13.6f, 15.8f);
    c.Rect(14.6f, 9.8f, 21.6f, 13.0f, 1.0f);
}

void grenade(Canvas c)
{
    c.Circle(11.2f, 14.6f, 6.4f);
    c.Rect(9.6f, 4.8f, 12.8f, 8.0f, 1.0f);
    // The arc starts at about (12.4, 4.8), on the top edge of the neck drawn before it, and swings
    // clockwise over to the right.
    c.Arc(15.2f, 5.2f, 2.8f, -2.985f, pi / 4.0f);
}

// 1 adds the vertical bar of a plus inside the lens.
void magnifier(Canvas c, int plus)
{
    c.Circle(10.4f, 10.4f, 6.6f);
    // The handle begins just outside the lens: 4.8 along both axes is 6.79 from the centre,
    // against the radius 6.6. The routine search() uses the same lens and handle, so the two
    // should change together.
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
    // The arc joins the two level runs: its centre is 5 below the first and 5 above the second,
    // 9.2 + 5 = 14.2 and 14.2 + 5 = 19.2. Mirrored, the angles become 3 pi/2 to pi/2, a falling
    // range, so the arc still goes from top to bottom but bulges to the left.
    c.PathArcTo(m.x(14.0f), 14.2f, 5.0f, m.angle(-pi * 0.5f), m.angle(pi * 0.5f));
    c.PathLineTo(m.x(8.4f), 19.2f);
    c.PathStroke(false, 0.0f);
    // The head sits at the point where the path started, not where it ended, and so points away
    // from the line, left at pi or right at pi - pi = 0.
    c.ArrowHead(m.x(4.6f), 9.2f, m.angle(pi), 4.0f);
}

// [SECTION] Game world

void fire(Canvas c)
{
    // Both flames are loops of curves that return to their own first point, (12, 2.4) and (12,
    // 11.8). The second PathClear starts the inner flame as a contour of its own.
    c.PathClear();
    c.PathLineTo(12.0f, 2.4f);
    c.PathBezierTo(18.4f, 9.0f, 19.2f, 14.6f, 15.4f, 18.4f);
    c.PathBezierTo(12.2f, 22.0f, 6.4f, 21.2f, 5.2f, 16.0f);
    c.PathBezierTo(4.2f, 11.4f, 8.8f, 8.0f, 12.0f, 2.4f);
    c.PathStroke(true, 0.0f);
    c.PathClear();
    c.PathLineTo(12.0f, 11.8f);
    c.PathBezierTo(14.8f, 14.6f, 14.4f, 17.8f, 12.2f, 19.2f);
    c.PathBezierTo(9.6f, 17.8f, 9.2f, 14.6f, 12.0f, 11.8f);
    c.PathStroke(true, 0.0f);
}

void explosion(Canvas c)
{
    // Degrees, in rising order so that the outline does not cross itself. Even entries pair with
    // long radii and odd ones with short, which makes seven uneven spikes; the first lands at (12,
    // 12 - 9.9) = (12, 2.1).
    static const float angles[14] = {-90, -62, -28, 8, 42, 74, 110, 140, 168, 198, 228, 258, 292, 322};
    static const float radii[14] = {9.9f, 4.3f, 8.4f, 4.8f, 9.5f, 4.1f, 9.0f, 4.7f, 9.8f, 4.2f, 8.2f, 4.9f, 9.4f, 4.4f};
    P p[14];
    for (int i = 0; i < 14; ++i) {
        float a = angles[i] * pi / 180.0f;
        p[i] = P(12.0f + radii[i] * std::cos(a), 12.0f + radii[i] * std::sin(a));
    }
    c.Polyline(p, 14, true, 0.35f);
}

void rifle(Canvas c)
{
    // The parts of the gun are separate shapes that meet by sharing coordinates: the stock line
    // ends at x 5.6 where the body begins, the barrel starts at 15.4 where it ends, and grip and
    // magazine hang from its lower edge at 13.8. Move an edge and its neighbours must follow.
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
    // Two short posts fill the gap between the lower edge of the sight, 9.2, and the upper edge of
    // the body, 11.2.
    c.Line(10.4f, 9.2f, 10.4f, 11.2f);
    c.Line(14.2f, 9.2f, 14.2f, 11.2f);
    c.Line(10.2f, 14.6f, 9.0f, 19.0f);
    c.Line(1.6f, 12.8f, 6.0f, 12.8f);
}

void pistol(Canvas c)
{
    c.Rect(3.6f, 6.8f, 19.2f, 10.8f, 1.0f);
    poly(c, false, 1.0f, {P(7.8f, 10.8f), P(6.4f, 19.4f), P(11.6f, 19.4f), P(12.0f, 10.8f)});
    // From 0 to 135 degrees the arc runs clockwise below its centre, from (14, 11.6) through the
    // lowest point at y 14.4 to about (9.2, 13.6) beside the grip.
    c.Arc(11.2f, 11.6f, 2.8f, 0.0f, 3.0f * pi / 4.0f);
}

void shotgun(Canvas c)
{
    c.Rect(6.0f, 10.2f, 14.6f, 13.6f, 1.0f);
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
    // The four ticks cross the ring instead of touching it: the ring's top is at 12 - 7.2 = 4.8,
    // inside the tick from 1.8 to 6.2. The others are the same tick turned about the centre, 24 -
    // 1.8 = 22.2 and 24 - 6.2 = 17.8.
    c.Line(12.0f, 1.8f, 12.0f, 6.2f);
    c.Line(12.0f, 17.8f, 12.0f, 22.2f);
    c.Line(1.8f, 12.0f, 6.2f, 12.0f);
    c.Line(17.8f, 12.0f, 22.2f, 12.0f);
    c.Dot(12.0f, 12.0f, 1.3f);
}

void scope(Canvas c)
{
    // The corner radius 2.8 is half the height, 14.8 - 9.2 = 5.6, so both ends come out fully
    // round.
    c.Rect(4.2f, 9.2f, 19.8f, 14.8f, 2.8f);
    c.Line(2.2f, 8.2f, 2.2f, 15.8f);
    c.Line(21.8f, 8.2f, 21.8f, 15.8f);
    c.Rect(10.4f, 5.8f, 13.6f, 9.2f, 1.0f);
}

void helmet(Canvas c)
{
    // The dome is the upper half circle from (3.6, 15) to (20.4, 15), standing on the top edge of
    // the brim below, which juts out 1 unit on either side.
    c.Arc(12.0f, 15.0f, 8.4f, pi, 2.0f * pi);
    c.Rect(2.6f, 15.0f, 21.4f, 18.4f, 1.0f);
    c.Line(12.0f, 6.8f, 12.0f, 9.6f);
}

void vest(Canvas c)
{
    // Twelve corners, symmetric about x 12: mirrored pairs add up to 24, such as 9.2 and 14.8 or
    // 3.6 and 20.4. A corner moved on one side needs its partner moved as well.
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
    P p[10];
    for (int i = 0; i < 5; ++i) {
        // A five-pointed star: tips at -90, -18, 54 and so on, with the notches 36 degrees after
        // each tip at 0.44 of the radius, 1.41 instead of 3.2. Tips take the even slots and
        // notches the odd ones, so the polygon goes round in order; all tips first would make it
        // cross itself.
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
    // The two handles are mirror images: the centres add up to 24, and each angle a turns into pi
    // - a with start and end swapped, so 3 pi/2 becomes -pi/2 and 1.414 becomes 1.728. Both have
    // their upper end at y 3, level with the rim.
    c.Arc(6.4f, 6.2f, 3.2f, 1.414f, 3.0f * pi / 2.0f);
    c.Arc(17.6f, 6.2f, 3.2f, -pi / 2.0f, 1.728f);
    c.Line(12.0f, 14.2f, 12.0f, 17.8f);
    poly(c, true, 1.0f, {P(8.4f, 21.0f), P(9.4f, 17.8f), P(14.6f, 17.8f), P(15.6f, 21.0f)});
}

void flag(Canvas c)
{
    c.Line(5.2f, 2.8f, 5.2f, 21.2f);
    poly(c, true, 1.0f, {P(5.2f, 4.2f), P(19.6f, 7.0f), P(19.6f, 13.8f), P(5.2f, 11.0f)});
}

void rocket(Canvas c)
{
    poly(c, true, 2.0f, {P(12.0f, 2.4f), P(15.6f, 8.2f), P(15.6f, 15.8f), P(8.4f, 15.8f), P(8.4f, 8.2f)});
    // The fins are open lines that start and end on the hull's sides, x 8.4 and 15.6. The hull's
    // own edge completes them, so closing them would stroke that edge twice.
    poly(c, false, 1.0f, {P(8.4f, 11.6f), P(4.2f, 16.8f), P(8.4f, 16.8f)});
    poly(c, false, 1.0f, {P(15.6f, 11.6f), P(19.8f, 16.8f), P(15.6f, 16.8f)});
    c.Circle(12.0f, 9.4f, 1.8f);
    poly(c, false, 1.0f, {P(9.8f, 18.0f), P(12.0f, 21.6f), P(14.2f, 18.0f)});
}

void globe(Canvas c)
{
    c.Circle(12.0f, 12.0f, 9.4f);
    c.Line(2.6f, 12.0f, 21.4f, 12.0f);
    // The meridians run from pole to pole, (12, 2.6) to (12, 21.4), the top and bottom of the
    // circle. A cubic passes its controls at a distance: with both at x 7.4 the curve reaches (24
    // + 6 x 7.4) / 8 = 8.55.
    c.Bezier(12.0f, 2.6f, 7.4f, 8.9f, 7.4f, 15.1f, 12.0f, 21.4f);
    c.Bezier(12.0f, 2.6f, 16.6f, 8.9f, 16.6f, 15.1f, 12.0f, 21.4f);
}

void sun(Canvas c)
{
    c.Circle(12.0f, 12.0f, 4.6f);
    for (int i = 0; i < 8; ++i) {
        // Eight rays 45 degrees apart, starting at 22.5 so that none is level or upright. They run
        // from 7.4 to 10 units out and leave a gap of 2.8 around the disc.
        float a = pi / 8.0f + float(i) * pi / 4.0f, cs = std::cos(a), sn = std::sin(a);
        c.Line(12.0f + 7.4f * cs, 12.0f + 7.4f * sn, 12.0f + 10.0f * cs, 12.0f + 10.0f * sn);
    }
}

void moon(Canvas c)
{
    c.PathClear();
    // The outer arc covers three quarters of the circle, from (21, 12) clockwise to (12, 3).
    c.PathArcTo(12.0f, 12.0f, 9.0f, 0.0f, 3.0f * pi / 2.0f);
    // The inner arc runs backwards, from 225 down to 45 degrees, and has to begin where the outer
    // one stopped: 4.5 left of and above its centre is (12, 3), and 4.5 x sqrt 2 gives the radius
    // 6.36. On its way it passes through (12, 12) and ends at (21, 12), where the path closes.
    c.PathArcTo(16.5f, 7.5f, 6.36f, 5.0f * pi / 4.0f, pi / 4.0f);
    c.PathStroke(true, 1.0f);
}

void cloud(Canvas c)
{
    c.PathClear();
    // The three arcs need no lines between them, as each starts where the last ended: (7, 18.5) to
    // (7, 10.5), on to (17, 10.5), then to (17, 18.5). Closing the path draws the flat underside.
    c.PathArcTo(7.0f, 14.5f, 4.0f, pi / 2.0f, 3.0f * pi / 2.0f);
    c.PathArcTo(12.0f, 10.5f, 5.0f, pi, 2.0f * pi);
    c.PathArcTo(17.0f, 14.5f, 4.0f, 3.0f * pi / 2.0f, 5.0f * pi / 2.0f);
    c.PathStroke(true, 1.0f);
}

void tree(Canvas c)
{
    c.Rect(2.8f, 2.8f, 9.2f, 8.4f, 1.0f);
    // The connectors aim at the middle of the boxes: x 6 is halfway between 2.8 and 9.2, y 18.4
    // halfway between 15.8 and 21, and y 11.2 halfway between 8.6 and 13.8. They stop at 13.6, the
    // left edge of both lower boxes.
    poly(c, false, 2.0f, {P(6.0f, 8.4f), P(6.0f, 18.4f), P(13.6f, 18.4f)});
    c.Line(6.0f, 11.2f, 13.6f, 11.2f);
    c.Rect(13.6f, 8.6f, 21.2f, 13.8f, 1.0f);
    c.Rect(13.6f, 15.8f, 21.2f, 21.0f, 1.0f);
}

void gem(Canvas c)
{
    poly(c, true, 1.0f, {P(7.6f, 3.6f), P(16.4f, 3.6f), P(21.0f, 10.0f), P(12.0f, 20.6f), P(3.0f, 10.0f)});
    c.Line(3.0f, 10.0f, 21.0f, 10.0f);
    poly(c, false, 1.0f, {P(7.6f, 3.6f), P(9.4f, 10.0f), P(12.0f, 20.6f)});
    poly(c, false, 1.0f, {P(16.4f, 3.6f), P(14.6f, 10.0f), P(12.0f, 20.6f)});
}

void key(Canvas c)
{
    c.Circle(7.6f, 9.8f, 4.6f);
    c.Dot(7.6f, 9.8f, 1.2f);
    // The shaft leaves the ring at its rim, 3.2 x 1.414 = 4.53 from the centre against a radius of
    // 4.6. The two teeth start on the shaft; at x 17, for instance, it has reached y 18.04.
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
    c.Circle(12.0f, 19.4f, 2.4f);
}

void compass(Canvas c)
{
    c.Circle(12.0f, 12.0f, 9.4f);
    // Opposite corners of the needle add up to 24 on both axes, (16.6, 7.4) with (7.4, 16.6) and
    // (14, 14) with (10, 10), so it is centred on the dial.
    poly(c, true, 1.0f, {P(16.6f, 7.4f), P(14.0f, 14.0f), P(7.4f, 16.6f), P(10.0f, 10.0f)});
}

void health(Canvas c)
{
    // A plus drawn as one outline of twelve corners, with arms 5.2 wide, so no lines cross in its
    // middle as they would with two bars.
    poly(c, true, 1.0f,
         {P(9.4f, 3.2f), P(14.6f, 3.2f), P(14.6f, 9.4f), P(20.8f, 9.4f), P(20.8f, 14.6f), P(14.6f, 14.6f),
          P(14.6f, 20.8f), P(9.4f, 20.8f), P(9.4f, 14.6f), P(3.2f, 14.6f), P(3.2f, 9.4f), P(9.4f, 9.4f)});
}

// [SECTION] Interface

void backpack(Canvas c)
{
    c.Rect(5.0f, 7.2f, 19.0f, 21.0f, 3.2f);
    c.Arc(12.0f, 7.2f, 3.2f, pi, 2.0f * pi);
    c.Rect(8.4f, 13.4f, 15.6f, 18.2f, 1.2f);
    c.Line(8.4f, 15.6f, 15.6f, 15.6f);
}

void cart(Canvas c)
{
    // The path stays open because it begins with the handle: closing it would draw a line from the
    // basket's rim back to (2.4, 3.6). Its last point, (6.2, 7.2), already comes back to the
    // sloping front of the basket.
    poly(c, false, 1.0f,
         {P(2.4f, 3.6f), P(5.2f, 3.6f), P(7.6f, 15.4f), P(18.6f, 15.4f), P(20.8f, 7.2f), P(6.2f, 7.2f)});
    c.Circle(9.0f, 19.4f, 1.6f);
    c.Circle(17.2f, 19.4f, 1.6f);
}

void house_plus(Canvas c)
{
    poly(c, false, 1.0f, {P(3.2f, 11.2f), P(12.0f, 3.6f), P(20.8f, 11.2f)});
    // The walls start at y 9.4, just under the roof line, which is at about 9.1 where x is 5.6.
    // home() repeats this roof and these walls, so alter both to keep the two houses alike.
    poly(c, false, 1.0f, {P(5.6f, 9.4f), P(5.6f, 20.4f), P(18.4f, 20.4f), P(18.4f, 9.4f)});
    c.Plus(12.0f, 14.6f, 3.0f);
}

void power(Canvas c)
{
    // Both -pi/2 and 3 pi/2 are the top of the circle. Starting 0.7 rad after it and stopping 0.7
    // before leaves an opening of 1.4 rad, and the bar drawn next passes through it.
    c.Arc(12.0f, 13.0f, 8.0f, -pi * 0.5f + 0.7f, 1.5f * pi - 0.7f);
    c.Line(12.0f, 2.6f, 12.0f, 11.0f);
}

void refresh(Canvas c)
{
    // The sweep is 5.4 of the 6.28 rad in a full turn. The gap of about 50 degrees lies at the
    // top, and the head at its left edge points across it.
    arc_arrow(c, 12.0f, 12.0f, 7.6f, -1.0f, 4.4f, 3.4f);
}

void search(Canvas c)
{
    c.Circle(10.4f, 10.4f, 6.6f);
    c.Line(15.2f, 15.2f, 20.8f, 20.8f);
}

void save(Canvas c)
{
    poly(c, true, 1.0f, {P(4.0f, 4.0f), P(16.6f, 4.0f), P(20.0f, 7.4f), P(20.0f, 20.0f), P(4.0f, 20.0f)});
    c.Rect(7.6f, 13.4f, 16.4f, 20.0f, 1.0f);
    // Left open at the top, where the outline's own edge at y 4 closes it.
    poly(c, false, 0.5f, {P(7.6f, 4.0f), P(7.6f, 8.2f), P(14.4f, 8.2f), P(14.4f, 4.0f)});
}

// 0 down into the tray, 1 up out of it.
void transfer(Canvas c, int up)
{
    // The arrow keeps clear of the tray's floor at 20.4; its lower end, 15, stays above the tray's
    // rim at 15.6 in both directions.
    if (up)
        c.Arrow(12.0f, 15.0f, 12.0f, 3.4f, 5.0f);
    else
        c.Arrow(12.0f, 3.4f, 12.0f, 15.0f, 5.0f);
    poly(c, false, 1.0f, {P(3.6f, 15.6f), P(3.6f, 20.4f), P(20.4f, 20.4f), P(20.4f, 15.6f)});
}

void send(Canvas c)
{
    poly(c, true, 1.0f, {P(2.8f, 11.4f), P(21.2f, 3.0f), P(14.4f, 21.0f), P(11.2f, 13.0f)});
    c.Line(11.2f, 13.0f, 21.2f, 3.0f);
}

void wrench(Canvas c)
{
    // An open jaw facing the upper right, the handle running to the lower left.
    c.Arc(16.0f, 8.0f, 4.8f, 0.035f, 4.48f);
    poly(c, true, 1.0f, {P(11.4f, 10.4f), P(13.6f, 12.6f), P(6.0f, 20.2f), P(3.8f, 18.0f)});
}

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
        // The teeth start on the rim, at the outer circle's radius of 6.4, so the two numbers must
        // stay equal. They use the same angles as the rays of sun().
        c.Line(12.0f + 6.4f * cs, 12.0f + 6.4f * sn, 12.0f + 10.0f * cs, 12.0f + 10.0f * sn);
    }
}

void loader(Canvas c)
{
    for (int i = 0; i < 8; ++i) {
        // The first tick is at the top and the rest follow clockwise. The order counts: icons are
        // revealed as they are drawn, so a partly drawn loader fills up like a clock.
        float a = float(i) * pi / 4.0f - pi / 2.0f, cs = std::cos(a), sn = std::sin(a);
        c.Line(12.0f + 5.0f * cs, 12.0f + 5.0f * sn, 12.0f + 9.4f * cs, 12.0f + 9.4f * sn);
    }
}

void sparkle(Canvas c)
{
    poly(c, true, 1.0f,
         {P(12.0f, 2.6f), P(14.2f, 9.8f), P(21.4f, 12.0f), P(14.2f, 14.2f), P(12.0f, 21.4f), P(9.8f, 14.2f),
          P(2.6f, 12.0f), P(9.8f, 9.8f)});
}

// [SECTION] More of the set

void shield(Canvas c, int star)
{
    // damage() calls this with 0 and runs its crack between the top and bottom corners, (12, 2.6)
    // and (12, 21.2), so moving either corner means moving the crack.
    poly(c, true, 2.0f, {P(12.0f, 2.6f), P(19.8f, 5.6f), P(19.2f, 13.0f), P(12.0f, 21.2f), P(4.8f, 13.0f), P(4.2f, 5.6f)});
    if (star) c.Star(true, 12.0f, 11.4f, 4.4f);
}

void newspaper(Canvas c)
{
    c.Rect(3.2f, 4.4f, 20.8f, 19.6f, 2.0f);
    c.Rect(6.4f, 7.6f, 11.6f, 12.4f, 0.5f);
    c.Line(14.0f, 8.2f, 17.6f, 8.2f);
    c.Line(14.0f, 11.8f, 17.6f, 11.8f);
    c.Line(6.4f, 15.6f, 17.6f, 15.6f);
}

void envelope(Canvas c)
{
    c.Rect(2.8f, 5.2f, 21.2f, 18.8f, 2.0f);
    poly(c, false, 1.0f, {P(3.4f, 6.4f), P(12.0f, 13.0f), P(20.6f, 6.4f)});
}

void question(Canvas c)
{
    c.Circle(12.0f, 12.0f, 9.4f);
    c.PathClear();
    // The hook starts at the left, (9.2, 9.4), goes over the top and 0.7 rad past the right side
    // to about (14.1, 11.2). The line after it leads back to the middle, above the dot.
    c.PathArcTo(12.0f, 9.4f, 2.8f, pi, 2.0f * pi + 0.7f);
    c.PathLineTo(12.0f, 13.8f);
    c.PathStroke(false, 0.0f);
    c.Dot(12.0f, 17.0f, 1.2f);
}

void calendar(Canvas c)
{
    c.Rect(3.4f, 5.0f, 20.6f, 20.6f, 2.0f);
    c.Line(3.4f, 9.8f, 20.6f, 9.8f);
    c.Line(8.0f, 3.0f, 8.0f, 7.0f);
    c.Line(16.0f, 3.0f, 16.0f, 7.0f);
    for (float y : {13.8f, 17.2f})
        for (float x : {8.0f, 12.0f, 16.0f}) c.Dot(x, y, 1.0f);
}

void wallbang(Canvas c)
{
    c.Rect(9.6f, 3.0f, 14.4f, 21.0f, 1.0f);
    c.Line(9.6f, 9.0f, 14.4f, 9.0f);
    c.Line(9.6f, 15.0f, 14.4f, 15.0f);
    // The arrow goes through the middle of the centre block, between the joints at 9 and 15, and
    // is drawn over the wall.
    c.Arrow(2.4f, 12.0f, 21.6f, 12.0f, 3.6f);
}

void long_shot(Canvas c)
{
    // The dashes end at 14.4, before the target's left edge at 18.4 - 3.4 = 15.
    c.DashedLine(2.6f, 12.0f, 14.4f, 12.0f, 1.8f, 1.6f);
    c.Circle(18.4f, 12.0f, 3.4f);
    c.Dot(18.4f, 12.0f, 1.1f);
}

void backstab(Canvas c)
{
    c.Person(8.6f, 12.2f, 0.8f);
    poly(c, true, 0.6f, {P(14.2f, 13.4f), P(21.4f, 6.2f), P(19.2f, 11.0f)});
    c.Line(13.0f, 12.2f, 15.4f, 14.6f);
}

void assist(Canvas c)
{
    c.Person(8.6f, 12.4f, 0.8f);
    c.Arrow(14.4f, 12.0f, 21.4f, 12.0f, 3.0f);
}

void revenge(Canvas c)
{
    arc_arrow(c, 12.0f, 12.0f, 8.4f, 0.5f, 5.6f, 3.2f);
    c.Cross(12.0f, 12.0f, 3.0f);
}

void first_blood(Canvas c)
{
    c.PathClear();
    c.PathLineTo(12.0f, 2.8f);
    // The curve arrives at (18.4, 14.6) heading straight down, its last control point being right
    // above, which is also how the arc leaves that point. So the side runs into the round bottom
    // without a kink, and the left side mirrors it.
    c.PathBezierTo(14.8f, 7.0f, 18.4f, 10.8f, 18.4f, 14.6f);
    c.PathArcTo(12.0f, 14.6f, 6.4f, 0.0f, pi);
    c.PathBezierTo(5.6f, 10.8f, 9.2f, 7.0f, 12.0f, 2.8f);
    c.PathStroke(true, 0.0f);
    poly(c, false, 0.5f, {P(10.6f, 13.4f), P(12.2f, 12.0f), P(12.2f, 18.0f)});
}

void streak(Canvas c)
{
    poly(c, true, 1.0f, {P(13.4f, 2.4f), P(5.6f, 13.4f), P(11.6f, 13.4f), P(10.4f, 21.6f), P(18.4f, 10.4f), P(12.4f, 10.4f)});
}

void damage(Canvas c)
{
    shield(c, 0);
    poly(c, false, 0.0f, {P(12.0f, 2.6f), P(10.4f, 8.0f), P(13.4f, 11.0f), P(11.0f, 16.0f), P(12.0f, 21.2f)});
}

void hit_marker(Canvas c)
{
    for (int i = 0; i < 4; ++i) {
        // Four strokes on the diagonals, each from 3 to 8.6 units out, which leaves the centre
        // open.
        float a = pi / 4.0f + float(i) * pi / 2.0f, cs = std::cos(a), sn = std::sin(a);
        c.Line(12.0f + 3.0f * cs, 12.0f + 3.0f * sn, 12.0f + 8.6f * cs, 12.0f + 8.6f * sn);
    }
}

void armour(Canvas c)
{
    poly(c, true, 2.0f, {P(8.4f, 3.4f), P(15.6f, 3.4f), P(20.6f, 7.0f), P(18.8f, 12.6f), P(17.6f, 20.6f), P(6.4f, 20.6f),
                         P(5.2f, 12.6f), P(3.4f, 7.0f)});
    c.Line(12.0f, 8.4f, 12.0f, 20.6f);
}

void cartridge(Canvas c, float x)
{
    // The body is 4 wide about x. The pair in the dispatch table uses 8.6 and 15.4, which gives
    // 6.6 to 10.6 and 13.4 to 17.4: a gap of 2.8, centred on the grid. The tip is left open below
    // because the body's top edge closes it.
    c.Rect(x - 2.0f, 8.4f, x + 2.0f, 20.6f, 0.8f);
    poly(c, false, 1.0f, {P(x - 2.0f, 8.4f), P(x - 2.0f, 6.4f), P(x, 3.0f), P(x + 2.0f, 6.4f), P(x + 2.0f, 8.4f)});
}

void smg(Canvas c)
{
    c.Rect(5.0f, 8.8f, 15.6f, 12.8f, 1.0f);
    c.Line(15.6f, 10.4f, 20.6f, 10.4f);
    c.Rect(10.6f, 12.8f, 13.2f, 19.4f, 0.8f);
    c.Line(7.4f, 12.8f, 6.4f, 17.2f);
    c.Line(2.2f, 10.4f, 5.0f, 10.4f);
}

void boots(Canvas c)
{
    poly(c, true, 1.0f, {P(7.2f, 3.2f), P(12.8f, 3.2f), P(12.8f, 12.6f), P(19.6f, 14.6f), P(20.6f, 17.4f), P(20.6f, 20.4f),
                         P(6.2f, 20.4f), P(6.2f, 12.0f)});
    c.Line(6.2f, 17.6f, 20.6f, 17.6f);
}

void gloves(Canvas c)
{
    c.Rect(6.0f, 10.0f, 16.4f, 21.0f, 3.0f);
    // The fingers rise from the palm's top edge at y 10 and the thumb leaves its right edge at x
    // 16.4.
    c.Line(8.0f, 10.0f, 8.0f, 4.4f);
    c.Line(11.2f, 10.0f, 11.2f, 3.4f);
    c.Line(14.4f, 10.0f, 14.4f, 4.4f);
    c.Line(16.4f, 14.4f, 19.6f, 10.6f);
}

void magazine(Canvas c)
{
    poly(c, true, 1.0f, {P(8.4f, 2.8f), P(14.6f, 2.8f), P(15.8f, 12.0f), P(18.6f, 20.6f), P(12.2f, 21.4f), P(8.8f, 12.4f)});
    c.Line(9.0f, 6.4f, 14.8f, 6.4f);
}

void suppressor(Canvas c)
{
    c.Rect(2.8f, 9.2f, 8.4f, 14.8f, 0.6f);
    c.Rect(8.4f, 8.0f, 21.2f, 16.0f, 2.0f);
    c.Line(12.6f, 8.0f, 12.6f, 16.0f);
    c.Line(16.8f, 8.0f, 16.8f, 16.0f);
}

void laser(Canvas c)
{
    c.Rect(3.0f, 9.4f, 12.0f, 14.6f, 1.2f);
    c.Line(12.0f, 12.0f, 21.4f, 12.0f);
    c.Line(19.6f, 8.6f, 21.0f, 7.2f);
    c.Line(19.6f, 15.4f, 21.0f, 16.8f);
}

void grip(Canvas c)
{
    c.Rect(4.0f, 5.0f, 20.0f, 9.4f, 1.0f);
    poly(c, true, 1.0f, {P(9.0f, 9.4f), P(15.0f, 9.4f), P(14.2f, 20.6f), P(9.8f, 20.6f)});
    c.Line(9.6f, 13.0f, 14.6f, 13.0f);
    c.Line(9.8f, 16.4f, 14.4f, 16.4f);
}

void deaths(Canvas c)
{
    c.PathClear();
    c.PathLineTo(5.6f, 19.4f);
    // The rounded top starts at (5.6, 9.4) and ends at (18.4, 9.4), right above the two feet, so
    // the sides are the upright joins to it. Closing the path draws the base.
    c.PathArcTo(12.0f, 9.4f, 6.4f, pi, 2.0f * pi);
    c.PathLineTo(18.4f, 19.4f);
    c.PathStroke(true, 0.0f);
    c.Line(12.0f, 8.4f, 12.0f, 15.6f);
    c.Line(9.4f, 11.0f, 14.6f, 11.0f);
    c.Line(3.0f, 21.0f, 21.0f, 21.0f);
}

void ratio(Canvas c, float slash_top)
{
    c.Circle(7.4f, 7.4f, 2.8f);
    c.Circle(16.6f, 16.6f, 2.8f);
    // Both ends are taken from one number so that the slash stays centred: 18.6 gives (18.6, 4.4)
    // to (5.4, 19.6), which add up to 24 on both axes.
    c.Line(slash_top, 4.4f, 24.0f - slash_top, 19.6f);
}

void accuracy(Canvas c)
{
    c.Circle(12.0f, 12.0f, 9.4f);
    c.Circle(12.0f, 12.0f, 5.6f);
    c.Dot(12.0f, 12.0f, 1.4f);
}

void crown(Canvas c)
{
    poly(c, true, 1.0f, {P(3.6f, 7.4f), P(8.2f, 12.0f), P(12.0f, 4.6f), P(15.8f, 12.0f), P(20.4f, 7.4f), P(18.8f, 18.4f), P(5.2f, 18.4f)});
    c.Line(5.6f, 21.0f, 18.4f, 21.0f);
}

// 1 adds a bar under the double chevron.
void chevron_mark(Canvas c, int bar)
{
    // The direction (0, -1) is up, as y grows downwards. The two marks are 6 units apart.
    c.Chevron(12.0f, 8.6f, 3.4f, 7.0f, 0.0f, -1.0f);
    c.Chevron(12.0f, 14.6f, 3.4f, 7.0f, 0.0f, -1.0f);
    if (bar) c.Line(5.0f, 21.0f, 19.0f, 21.0f);
}

void graph(Canvas c)
{
    poly(c, false, 1.0f, {P(3.4f, 3.4f), P(3.4f, 20.6f), P(20.6f, 20.6f)});
    poly(c, false, 1.0f, {P(6.8f, 15.6f), P(10.8f, 10.8f), P(14.0f, 13.6f), P(19.6f, 6.6f)});
}

// 1 rising, 0 falling: mirror images top to bottom.
void trend_arrow(Canvas c, int up)
{
    // The shape is written for the rising case and flipped about the middle for the other: y 7.4
    // becomes 16.6. The head's corner is the line's last point, (21, 7.4), with arms of 5.4 along
    // the two axes.
    auto y = [up](float v) { return up ? v : 24.0f - v; };
    poly(c, false, 1.0f, {P(2.8f, y(17.6f)), P(9.0f, y(11.4f)), P(13.0f, y(15.4f)), P(21.0f, y(7.4f))});
    poly(c, false, 1.0f, {P(15.6f, y(7.4f)), P(21.0f, y(7.4f)), P(21.0f, y(12.8f))});
}

void cash(Canvas c)
{
    c.Rect(2.4f, 6.0f, 21.6f, 18.0f, 2.0f);
    c.Circle(12.0f, 12.0f, 3.0f);
    c.Dot(5.8f, 12.0f, 1.0f);
    c.Dot(18.2f, 12.0f, 1.0f);
}

void crate(Canvas c)
{
    c.Rect(3.4f, 3.4f, 20.6f, 20.6f, 1.4f);
    c.Rect(6.4f, 6.4f, 17.6f, 17.6f, 0.6f);
    c.Line(6.4f, 17.6f, 17.6f, 6.4f);
}

void gift(Canvas c)
{
    c.Rect(3.4f, 9.0f, 20.6f, 13.0f, 1.0f);
    c.Rect(5.0f, 13.0f, 19.0f, 21.0f, 1.0f);
    c.Line(12.0f, 9.0f, 12.0f, 21.0f);
    // Both loops of the bow start at the knot, (12, 9), where the ribbon meets the lid; they are
    // mirror images about x 12.
    poly(c, true, 1.0f, {P(12.0f, 9.0f), P(7.6f, 4.0f), P(5.6f, 7.6f)});
    poly(c, true, 1.0f, {P(12.0f, 9.0f), P(16.4f, 4.0f), P(18.4f, 7.6f)});
}

void restock(Canvas c)
{
    c.Rect(3.4f, 11.0f, 13.6f, 20.6f, 1.0f);
    arc_arrow(c, 16.4f, 7.6f, 4.4f, -0.6f, 3.8f, 2.8f);
}

void stopwatch(Canvas c)
{
    c.Circle(12.0f, 13.4f, 8.0f);
    c.Line(12.0f, 13.4f, 12.0f, 8.8f);
    c.Line(12.0f, 13.4f, 15.0f, 15.2f);
    c.Line(10.0f, 2.6f, 14.0f, 2.6f);
    // The stem ends at the top of the dial, 13.4 - 8 = 5.4.
    c.Line(12.0f, 2.6f, 12.0f, 5.4f);
}

void trash(Canvas c)
{
    c.Line(3.6f, 6.0f, 20.4f, 6.0f);
    poly(c, false, 1.0f, {P(5.6f, 6.0f), P(6.8f, 21.0f), P(17.2f, 21.0f), P(18.4f, 6.0f)});
    poly(c, false, 1.0f, {P(9.0f, 6.0f), P(9.0f, 3.0f), P(15.0f, 3.0f), P(15.0f, 6.0f)});
    c.Line(10.0f, 10.0f, 10.0f, 17.0f);
    c.Line(14.0f, 10.0f, 14.0f, 17.0f);
}

void bundle(Canvas c)
{
    // Three boxes of 8.6 by 8.6. The third stands centred on the others, 7.7 + 16.3 = 24, and its
    // lower edge at 12 is their upper one.
    c.Rect(3.0f, 12.0f, 11.6f, 20.6f, 1.0f);
    c.Rect(12.4f, 12.0f, 21.0f, 20.6f, 1.0f);
    c.Rect(7.7f, 3.4f, 16.3f, 12.0f, 1.0f);
}

// The caller gives the bubble's rectangle; the tail hangs from the bottom,
// at the left for 1 and at the right for 0.
void speech_bubble(Canvas c, int left, float x1, float y1, float x2, float y2)
{
    // The tail is part of the outline, so no edge cuts it off from the bubble. It takes 5 units of
    // the lower edge and hangs 3.6 below y2, which the caller has to leave room for: with y2 at
    // 17.8 the tip reaches 21.4.
    if (left)
        poly(c, true, 2.0f, {P(x1, y1), P(x2, y1), P(x2, y2), P(x1 + 5.0f, y2), P(x1 + 1.4f, y2 + 3.6f), P(x1 + 1.8f, y2), P(x1, y2)});
    else
        poly(c, true, 2.0f, {P(x1, y1), P(x2, y1), P(x2, y2), P(x2 - 1.8f, y2), P(x2 - 1.4f, y2 + 3.6f), P(x2 - 5.0f, y2), P(x1, y2)});
}

// 0 adds two sound-wave arcs, 1 an X.
void speaker(Canvas c, int muted)
{
    poly(c, true, 1.0f, {P(3.4f, 9.0f), P(7.4f, 9.0f), P(12.6f, 4.4f), P(12.6f, 19.6f), P(7.4f, 15.0f), P(3.4f, 15.0f)});
    if (muted) {
        c.Cross(18.4f, 12.0f, 2.8f);
    } else {
        // Both waves are centred on the speaker's front edge, x 12.6, and reach 0.9 rad above and
        // below the level, so they spread evenly to x 16.6 and 20.2.
        c.Arc(12.6f, 12.0f, 4.0f, -0.9f, 0.9f);
        c.Arc(12.6f, 12.0f, 7.6f, -0.9f, 0.9f);
    }
}

void report(Canvas c)
{
    P p[8];
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees puts a flat side at the top, bottom, left and right; starting
        // at 0 would stand the octagon on a corner.
        float a = pi / 8.0f + float(i) * pi / 4.0f;
        p[i] = P(12.0f + 9.4f * std::cos(a), 12.0f + 9.4f * std::sin(a));
    }
    c.Polyline(p, 8, true, 1.0f);
    c.Line(12.0f, 7.4f, 12.0f, 13.2f);
    c.Dot(12.0f, 16.6f, 1.2f);
}

void map(Canvas c)
{
    poly(c, true, 1.0f, {P(2.8f, 5.4f), P(8.6f, 3.0f), P(15.4f, 5.4f), P(21.2f, 3.0f), P(21.2f, 18.6f), P(15.4f, 21.0f),
                         P(8.6f, 18.6f), P(2.8f, 21.0f)});
    // The folds join the outline's upper and lower corners at x 8.6 and 15.4, so they move along
    // with those corners.
    c.Line(8.6f, 3.0f, 8.6f, 18.6f);
    c.Line(15.4f, 5.4f, 15.4f, 21.0f);
}

void mode_tdm(Canvas c)
{
    c.PersonHalf(false, 7.4f, 12.0f, 0.7f);
    c.PersonHalf(true, 16.6f, 12.0f, 0.7f);
    c.Line(12.0f, 3.4f, 12.0f, 20.6f);
}

void mode_ffa(Canvas c)
{
    c.DashedCircle(12.0f, 12.0f, 9.6f, 2.0f, 1.6f);
    c.Person(12.0f, 11.6f, 0.7f);
}

void round_mark(Canvas c)
{
    // The arc starts 0.5 rad after the top and ends 0.3 before it, once round. The head is thus
    // close to the top and points into the gap of 0.8 rad.
    arc_arrow(c, 12.0f, 12.0f, 8.4f, -pi * 0.5f + 0.5f, 1.5f * pi - 0.3f, 3.0f);
    c.Disc(12.0f, 12.0f, 2.0f);
}

// 0 in a row, 1 in a column.
void three_dots(Canvas c, int column)
{
    for (float t : {5.6f, 12.0f, 18.4f}) {
        if (column)
            c.Dot(12.0f, t, 1.6f);
        else
            c.Dot(t, 12.0f, 1.6f);
    }
}

// The two signs turn each other upside down: with `info` the dot is above the bar, otherwise below
// it.
void circle_mark(Canvas c, bool info)
{
    c.Circle(12.0f, 12.0f, 9.4f);
    if (info) {
        c.Line(12.0f, 11.0f, 12.0f, 16.8f);
        c.Dot(12.0f, 7.6f, 1.2f);
    } else {
        c.Line(12.0f, 7.0f, 12.0f, 13.0f);
        c.Dot(12.0f, 16.6f, 1.2f);
    }
}

void warning(Canvas c)
{
    poly(c, true, 2.0f, {P(12.0f, 3.0f), P(21.6f, 20.0f), P(2.4f, 20.0f)});
    c.Line(12.0f, 9.4f, 12.0f, 14.0f);
    c.Dot(12.0f, 17.0f, 1.2f);
}

void brightness(Canvas c)
{
    c.Circle(12.0f, 12.0f, 4.0f);
    for (int i = 0; i < 8; ++i) {
        // Unlike in sun(), the rays start at 0, so four are level or upright, and both disc and
        // rays are smaller.
        float a = float(i) * pi / 4.0f, cs = std::cos(a), sn = std::sin(a);
        c.Line(12.0f + 6.6f * cs, 12.0f + 6.6f * sn, 12.0f + 9.0f * cs, 12.0f + 9.0f * sn);
    }
}

void fullscreen(Canvas c)
{
    c.Arrow(9.4f, 9.4f, 3.6f, 3.6f, 3.6f);
    c.Arrow(14.6f, 9.4f, 20.4f, 3.6f, 3.6f);
    c.Arrow(14.6f, 14.6f, 20.4f, 20.4f, 3.6f);
    c.Arrow(9.4f, 14.6f, 3.6f, 20.4f, 3.6f);
}

void keyboard(Canvas c)
{
    c.Rect(2.4f, 6.0f, 21.6f, 18.0f, 2.0f);
    for (float y : {9.6f, 12.4f})
        for (float x : {6.0f, 9.4f, 12.8f, 16.2f}) c.Dot(x + 0.8f, y, 0.9f);
    c.Line(7.6f, 15.2f, 16.4f, 15.2f);
}

void mouse(Canvas c)
{
    // The radius 5.6 is half the width, 17.6 - 6.4 = 11.2, which makes both ends half circles.
    c.Rect(6.4f, 2.8f, 17.6f, 21.2f, 5.6f);
    c.Line(12.0f, 6.4f, 12.0f, 10.0f);
}

void monitor(Canvas c)
{
    c.Rect(2.4f, 3.6f, 21.6f, 16.4f, 1.6f);
    c.Line(12.0f, 16.4f, 12.0f, 20.4f);
    c.Line(7.6f, 20.4f, 16.4f, 20.4f);
}

void ping(Canvas c)
{
    // Bars 5 apart on a common base at y 20, each 4 taller than the one before: 3.6, 7.6, 11.6 and
    // 15.6. Drawn shortest first, they also appear in that order.
    c.Line(4.4f, 20.0f, 4.4f, 16.4f);
    c.Line(9.4f, 20.0f, 9.4f, 12.4f);
    c.Line(14.4f, 20.0f, 14.4f, 8.4f);
    c.Line(19.4f, 20.0f, 19.4f, 4.4f);
}

void folder(Canvas c)
{
    poly(c, true, 1.0f, {P(2.8f, 5.0f), P(9.4f, 5.0f), P(11.4f, 7.6f), P(21.2f, 7.6f), P(21.2f, 19.4f), P(2.8f, 19.4f)});
}

void edit(Canvas c)
{
    poly(c, true, 1.0f, {P(15.6f, 3.6f), P(20.4f, 8.4f), P(8.4f, 20.4f), P(3.6f, 20.4f), P(3.6f, 15.6f)});
    c.Line(13.0f, 6.2f, 17.8f, 11.0f);
}

// 0 back (bar left, triangle pointing left), 1 forward: mirrored.
void skip(Canvas c, int forward)
{
    // These coordinates are written for forward, so the mirror is on for 0, the reverse of
    // door_with_arrow() and curved_arrow(), which mirror for 1.
    Mirror m{forward == 0};
    poly(c, true, 1.6f, {P(m.x(5.4f), 5.0f), P(m.x(15.4f), 12.0f), P(m.x(5.4f), 19.0f)});
    c.Line(m.x(18.6f), 5.0f, m.x(18.6f), 19.0f);
}

void repeat(Canvas c)
{
    // The two halves are each other turned by 180 degrees: matching points add up to 24 on both
    // axes, as (3.6, 13) and (20.4, 11) do. The heads accordingly point right and left.
    poly(c, false, 2.0f, {P(3.6f, 13.0f), P(3.6f, 7.6f), P(19.6f, 7.6f)});
    c.ArrowHead(19.6f, 7.6f, 0.0f, 3.4f);
    poly(c, false, 2.0f, {P(20.4f, 11.0f), P(20.4f, 16.4f), P(4.4f, 16.4f)});
    c.ArrowHead(4.4f, 16.4f, pi, 3.4f);
}

void shuffle(Canvas c)
{
    poly(c, false, 1.0f, {P(3.0f, 6.6f), P(7.6f, 6.6f), P(16.4f, 17.4f), P(21.0f, 17.4f)});
    poly(c, false, 1.0f, {P(3.0f, 17.4f), P(7.6f, 17.4f), P(16.4f, 6.6f), P(21.0f, 6.6f)});
    c.ArrowHead(21.0f, 6.6f, 0.0f, 3.0f);
    c.ArrowHead(21.0f, 17.4f, 0.0f, 3.0f);
}

void cut(Canvas c)
{
    c.Circle(6.8f, 17.4f, 3.0f);
    c.Circle(17.2f, 17.4f, 3.0f);
    // The blades start on the rings, sqrt(2 x 2 + 2.2 x 2.2) = 2.97 from the centre against a
    // radius of 3, and cross on their way up.
    c.Line(8.8f, 15.2f, 17.6f, 3.0f);
    c.Line(15.2f, 15.2f, 6.4f, 3.0f);
}

void clipboard(Canvas c)
{
    c.Rect(4.6f, 4.4f, 19.4f, 21.2f, 2.0f);
    c.Rect(8.6f, 2.6f, 15.4f, 6.2f, 1.0f);
}

// 1 pulls the links apart, drops the joining bar and adds break marks.
void chain_link(Canvas c, int broken)
{
    if (!broken) {
        // The links overlap between x 11.4 and 12.6. The corner radius is half the height of 7.2,
        // so their ends are round. In the broken form they stand apart from 10 to 14, and the
        // marks go above and below that gap.
        c.Rect(2.8f, 8.4f, 12.6f, 15.6f, 3.6f);
        c.Rect(11.4f, 8.4f, 21.2f, 15.6f, 3.6f);
        c.Line(8.4f, 12.0f, 15.6f, 12.0f);
        return;
    }
    c.Rect(1.8f, 8.4f, 10.0f, 15.6f, 3.6f);
    c.Rect(14.0f, 8.4f, 22.2f, 15.6f, 3.6f);
    c.Line(12.0f, 3.8f, 12.0f, 6.0f);
    c.Line(12.0f, 18.0f, 12.0f, 20.2f);
    c.Line(9.0f, 4.6f, 10.2f, 6.4f);
    c.Line(15.0f, 17.6f, 13.8f, 19.4f);
}

void move(Canvas c)
{
    // Both lines are drawn before any head, so a partial reveal shows the bare cross first.
    c.Line(12.0f, 2.6f, 12.0f, 21.4f);
    c.Line(2.6f, 12.0f, 21.4f, 12.0f);
    c.ArrowHead(12.0f, 2.6f, -pi * 0.5f, 3.0f);
    c.ArrowHead(12.0f, 21.4f, pi * 0.5f, 3.0f);
    c.ArrowHead(2.6f, 12.0f, pi, 3.0f);
    c.ArrowHead(21.4f, 12.0f, 0.0f, 3.0f);
}

void rotate(Canvas c)
{
    c.Rect(4.0f, 12.0f, 14.0f, 21.0f, 1.0f);
    // A quarter turn from (8, 10) up to (14, 4). At the top the clockwise direction is to the
    // right, hence the head's angle of 0.
    c.Arc(14.0f, 10.0f, 6.0f, pi, 1.5f * pi);
    c.ArrowHead(14.0f, 4.0f, 0.0f, 3.2f);
}

void crop(Canvas c)
{
    poly(c, false, 1.0f, {P(6.4f, 2.8f), P(6.4f, 17.6f), P(21.2f, 17.6f)});
    poly(c, false, 1.0f, {P(2.8f, 6.4f), P(17.6f, 6.4f), P(17.6f, 21.2f)});
}

void scale(Canvas c)
{
    c.Rect(3.0f, 11.0f, 13.0f, 21.0f, 1.0f);
    c.Arrow(10.6f, 13.4f, 20.4f, 3.6f, 4.4f);
}

void pointer(Canvas c)
{
    poly(c, true, 1.0f, {P(5.0f, 3.0f), P(5.0f, 19.6f), P(9.4f, 15.4f), P(12.6f, 21.0f), P(15.0f, 19.8f), P(12.0f, 14.2f), P(18.0f, 14.2f)});
}

void ruler(Canvas c)
{
    c.Rect(2.4f, 8.0f, 21.6f, 16.0f, 1.4f);
    // Cutting off the fraction gives 6, 9, 13 and 16, so the two middle ticks are the long ones,
    // to 12.4, and the outer two stop at 11.2.
    for (float x : {6.0f, 9.6f, 13.2f, 16.8f}) c.Line(x, 8.0f, x, int(x) % 2 ? 12.4f : 11.2f);
}

void magnet(Canvas c)
{
    c.PathClear();
    c.PathLineTo(5.0f, 3.4f);
    // The angle falls from pi to 0, so the arc passes pi/2, the lowest point, from (5, 12.6) to
    // (19, 12.6). Run upwards from pi to 2 pi it would bend over the top instead. The inner arc
    // shares the centre, and the short lines after it cap the legs.
    c.PathArcTo(12.0f, 12.6f, 7.0f, pi, 0.0f);
    c.PathLineTo(19.0f, 3.4f);
    c.PathStroke(false, 0.0f);
    c.PathClear();
    c.PathLineTo(9.2f, 3.4f);
    c.PathArcTo(12.0f, 12.6f, 2.8f, pi, 0.0f);
    c.PathLineTo(14.8f, 3.4f);
    c.PathStroke(false, 0.0f);
    c.Line(5.0f, 3.4f, 9.2f, 3.4f);
    c.Line(14.8f, 3.4f, 19.0f, 3.4f);
    c.Line(5.0f, 7.4f, 9.2f, 7.4f);
    c.Line(14.8f, 7.4f, 19.0f, 7.4f);
}

// 0 the file alone, 1 with lines of text, 2 with a plus.
void file(Canvas c, int inside)
{
    poly(c, true, 1.0f, {P(5.0f, 2.8f), P(14.0f, 2.8f), P(19.0f, 7.8f), P(19.0f, 21.2f), P(5.0f, 21.2f)});
    // The folded corner: its ends are the two corners of the outline where the page is cut off,
    // (14, 2.8) and (19, 7.8).
    poly(c, false, 1.0f, {P(14.0f, 2.8f), P(14.0f, 7.8f), P(19.0f, 7.8f)});
    if (inside == 1) {
        c.Line(8.4f, 12.0f, 15.6f, 12.0f);
        c.Line(8.4f, 15.2f, 15.6f, 15.2f);
        c.Line(8.4f, 18.2f, 13.0f, 18.2f);
    } else if (inside == 2) {
        c.Plus(12.0f, 15.0f, 3.0f);
    }
}

void folder_open(Canvas c)
{
    poly(c, false, 1.0f, {P(2.8f, 19.4f), P(2.8f, 5.0f), P(9.4f, 5.0f), P(11.4f, 7.6f), P(18.4f, 7.6f), P(18.4f, 10.4f)});
    poly(c, true, 1.0f, {P(2.8f, 19.4f), P(6.4f, 10.4f), P(21.6f, 10.4f), P(18.0f, 19.4f)});
}

void image(Canvas c)
{
    c.Rect(2.8f, 4.0f, 21.2f, 20.0f, 2.0f);
    c.Circle(8.4f, 9.4f, 1.8f);
    poly(c, false, 1.0f, {P(2.8f, 17.4f), P(9.0f, 12.0f), P(13.4f, 15.6f), P(16.0f, 13.2f), P(21.2f, 17.6f)});
}

void archive(Canvas c)
{
    c.Rect(2.6f, 3.6f, 21.4f, 8.4f, 1.0f);
    poly(c, false, 1.0f, {P(4.4f, 8.4f), P(4.4f, 20.4f), P(19.6f, 20.4f), P(19.6f, 8.4f)});
    c.Line(9.6f, 12.4f, 14.4f, 12.4f);
}

void code(Canvas c)
{
    poly(c, false, 1.0f, {P(8.0f, 6.4f), P(2.8f, 12.0f), P(8.0f, 17.6f)});
    poly(c, false, 1.0f, {P(16.0f, 6.4f), P(21.2f, 12.0f), P(16.0f, 17.6f)});
    c.Line(13.6f, 4.4f, 10.4f, 19.6f);
}

void terminal(Canvas c)
{
    c.Rect(2.4f, 3.6f, 21.6f, 20.4f, 2.0f);
    poly(c, false, 1.0f, {P(6.4f, 9.0f), P(9.6f, 12.0f), P(6.4f, 15.0f)});
    c.Line(12.0f, 15.6f, 17.2f, 15.6f);
}

void database(Canvas c)
{
    c.Ellipse(12.0f, 5.6f, 8.0f, 2.8f);
    c.Line(4.0f, 5.6f, 4.0f, 18.4f);
    c.Line(20.0f, 5.6f, 20.0f, 18.4f);
    // From 0 to pi is the lower half of the ellipse, the edge in front. Only the lid is drawn all
    // round. The sides stand at 12 - 8 = 4 and 12 + 8 = 20, where these arcs end.
    c.EllipticalArc(12.0f, 12.0f, 8.0f, 2.8f, 0.0f, pi);
    c.EllipticalArc(12.0f, 18.4f, 8.0f, 2.8f, 0.0f, pi);
}

void server(Canvas c)
{
    for (float y : {3.4f, 13.4f}) {
        c.Rect(3.0f, y, 21.0f, y + 7.2f, 1.6f);
        c.Dot(6.8f, y + 3.6f, 1.1f);
        c.Line(11.0f, y + 3.6f, 17.6f, y + 3.6f);
    }
}

void cube(Canvas c)
{
    poly(c, true, 1.0f, {P(12.0f, 2.6f), P(20.6f, 7.0f), P(20.6f, 17.0f), P(12.0f, 21.4f), P(3.4f, 17.0f), P(3.4f, 7.0f)});
    // The three inner edges meet at (12, 11.4) and end on corners of the outline.
    poly(c, false, 1.0f, {P(3.4f, 7.0f), P(12.0f, 11.4f), P(20.6f, 7.0f)});
    c.Line(12.0f, 11.4f, 12.0f, 21.4f);
}

void clock_face(Canvas c)
{
    c.Circle(12.0f, 12.0f, 9.4f);
    c.Line(12.0f, 12.0f, 12.0f, 6.8f);
    c.Line(12.0f, 12.0f, 15.6f, 14.0f);
}

void history(Canvas c)
{
    // The arc is still run clockwise, but the head is at its start, on the left at about (3.5,
    // 9.8), and points downwards, so the sign reads as turning back.
    arc_arrow(c, 12.0f, 12.0f, 8.8f, 3.4f, 3.4f + 5.4f, 3.0f, true);
    c.Line(12.0f, 12.0f, 12.0f, 7.4f);
    c.Line(12.0f, 12.0f, 15.2f, 13.8f);
}

void table_grid(Canvas c)
{
    c.Rect(3.0f, 4.0f, 21.0f, 20.0f, 1.6f);
    c.Line(3.0f, 9.4f, 21.0f, 9.4f);
    c.Line(3.0f, 14.6f, 21.0f, 14.6f);
    // The column line begins at 9.4, under the first row line, so the header row stays undivided.
    c.Line(9.4f, 9.4f, 9.4f, 20.0f);
}

void price_tag(Canvas c)
{
    poly(c, true, 1.6f, {P(3.0f, 3.0f), P(11.6f, 3.0f), P(21.0f, 12.4f), P(12.4f, 21.0f), P(3.0f, 11.6f)});
    c.Dot(7.6f, 7.6f, 1.3f);
}

void tag(Canvas c)
{
    poly(c, true, 1.4f, {P(3.0f, 6.0f), P(15.4f, 6.0f), P(21.0f, 12.0f), P(15.4f, 18.0f), P(3.0f, 18.0f)});
    c.Dot(7.0f, 12.0f, 1.2f);
}

void hash(Canvas c)
{
    c.Line(9.4f, 3.4f, 7.4f, 20.6f);
    c.Line(16.6f, 3.4f, 14.6f, 20.6f);
    c.Line(4.0f, 8.6f, 20.6f, 8.6f);
    c.Line(3.4f, 15.4f, 20.0f, 15.4f);
}

void chart(Canvas c)
{
    c.Rect(4.0f, 12.0f, 8.0f, 20.0f, 0.8f);
    c.Rect(10.0f, 5.0f, 14.0f, 20.0f, 0.8f);
    c.Rect(16.0f, 9.0f, 20.0f, 20.0f, 0.8f);
}

void home(Canvas c)
{
    poly(c, false, 1.0f, {P(3.2f, 11.2f), P(12.0f, 3.6f), P(20.8f, 11.2f)});
    poly(c, false, 1.0f, {P(5.6f, 9.4f), P(5.6f, 20.4f), P(18.4f, 20.4f), P(18.4f, 9.4f)});
    poly(c, false, 0.6f, {P(10.0f, 20.4f), P(10.0f, 14.6f), P(14.0f, 14.6f), P(14.0f, 20.4f)});
}

void external_link(Canvas c)
{
    poly(c, false, 1.0f, {P(11.0f, 4.6f), P(4.6f, 4.6f), P(4.6f, 19.4f), P(19.4f, 19.4f), P(19.4f, 13.0f)});
    c.Arrow(11.4f, 12.6f, 19.6f, 4.4f, 5.0f);
}

// 0 a side bar, 1 a bottom panel, 2 three columns.
void window_layout(Canvas c, int kind)
{
    c.Rect(2.8f, 4.0f, 21.2f, 20.0f, 2.0f);
    // Any kind other than 0 and 1 gets the three columns. The frame is 18.4 wide, so a column
    // takes about 6.1: 2.8 + 6.1 = 8.9, and 15.1 mirrors it.
    if (kind == 0) {
        c.Line(9.0f, 4.0f, 9.0f, 20.0f);
    } else if (kind == 1) {
        c.Line(2.8f, 15.0f, 21.2f, 15.0f);
    } else {
        c.Line(8.9f, 4.0f, 8.9f, 20.0f);
        c.Line(15.1f, 4.0f, 15.1f, 20.0f);
    }
}

void grid(Canvas c)
{
    for (float y : {3.4f, 13.4f})
        for (float x : {3.4f, 13.4f}) c.Rect(x, y, x + 7.2f, y + 7.2f, 1.2f);
}

void list_lines(Canvas c)
{
    for (float y : {6.0f, 12.0f, 18.0f}) {
        c.Dot(4.4f, y, 1.2f);
        c.Line(8.6f, y, 20.4f, y);
    }
}

void layers(Canvas c)
{
    // The top sheet is a whole diamond. Of the two below, each 4 units further down, just the
    // front edges are drawn, as the sheet above covers the rest.
    poly(c, true, 1.0f, {P(12.0f, 3.4f), P(21.0f, 8.0f), P(12.0f, 12.6f), P(3.0f, 8.0f)});
    poly(c, false, 1.0f, {P(3.0f, 12.0f), P(12.0f, 16.6f), P(21.0f, 12.0f)});
    poly(c, false, 1.0f, {P(3.0f, 16.0f), P(12.0f, 20.6f), P(21.0f, 16.0f)});
}

void maximize(Canvas c)
{
    c.Rect(3.4f, 4.4f, 20.6f, 19.6f, 1.6f);
    c.Line(3.4f, 8.0f, 20.6f, 8.0f);
}

void restore(Canvas c)
{
    c.Rect(3.4f, 8.0f, 16.0f, 20.6f, 1.4f);
    // The window behind stops where the front one hides it: the line starts on the front window's
    // top edge, (8, 8), and ends on its right edge, (16, 16).
    poly(c, false, 1.0f, {P(8.0f, 8.0f), P(8.0f, 3.4f), P(20.6f, 3.4f), P(20.6f, 16.0f), P(16.0f, 16.0f)});
}

void drag_handle(Canvas c)
{
    for (float y : {6.0f, 12.0f, 18.0f}) {
        c.Dot(9.0f, y, 1.3f);
        c.Dot(15.0f, y, 1.3f);
    }
}

// 0 the brackets alone, 1 around a box.
void corner_brackets(Canvas c, int all)
{
    poly(c, false, 1.0f, {P(3.4f, 8.6f), P(3.4f, 3.4f), P(8.6f, 3.4f)});
    poly(c, false, 1.0f, {P(15.4f, 3.4f), P(20.6f, 3.4f), P(20.6f, 8.6f)});
    poly(c, false, 1.0f, {P(20.6f, 15.4f), P(20.6f, 20.6f), P(15.4f, 20.6f)});
    poly(c, false, 1.0f, {P(8.6f, 20.6f), P(3.4f, 20.6f), P(3.4f, 15.4f)});
    if (all) c.Rect(8.0f, 8.0f, 16.0f, 16.0f, 1.0f);
}

void focus(Canvas c)
{
    c.DashedCircle(12.0f, 12.0f, 8.0f, 2.6f, 2.0f);
    c.Dot(12.0f, 12.0f, 1.6f);
}

void bell(Canvas c)
{
    c.PathClear();
    c.PathLineTo(4.2f, 17.4f);
    c.PathLineTo(6.2f, 15.0f);
    // The arc's ends, x 6.2 and 17.8, lie straight above the points before and after it, so the
    // bell's sides are upright down to y 15, where it flares out.
    c.PathArcTo(12.0f, 10.4f, 5.8f, pi, 2.0f * pi);
    c.PathLineTo(17.8f, 15.0f);
    c.PathLineTo(19.8f, 17.4f);
    c.PathStroke(true, 1.0f);
    c.Arc(12.0f, 17.4f, 2.6f, 0.0f, pi);
}

void pin(Canvas c)
{
    poly(c, true, 1.0f, {P(9.0f, 3.0f), P(15.0f, 3.0f), P(14.2f, 9.6f), P(17.6f, 13.4f), P(6.4f, 13.4f), P(9.8f, 9.6f)});
    c.Line(12.0f, 13.4f, 12.0f, 21.2f);
}

void bookmark(Canvas c)
{
    poly(c, true, 1.0f, {P(6.0f, 3.0f), P(18.0f, 3.0f), P(18.0f, 21.0f), P(12.0f, 16.4f), P(6.0f, 21.0f)});
}

void heart(Canvas c)
{
    c.PathClear();
    // The two lobes meet in the notch at (12, 9): the first arc ends there and the second begins
    // there. The heart starts at about (4.5, 12.1), leaves the second lobe at (19.5, 12.1), runs
    // to the tip and is closed back to the start.
    c.PathArcTo(7.6f, 9.0f, 4.4f, 0.75f * pi, 2.0f * pi);
    c.PathArcTo(16.4f, 9.0f, 4.4f, pi, 2.25f * pi);
    c.PathLineTo(12.0f, 20.4f);
    c.PathStroke(true, 1.0f);
}

void share(Canvas c)
{
    c.Circle(18.0f, 5.6f, 2.6f);
    c.Circle(6.0f, 12.0f, 2.6f);
    c.Circle(18.0f, 18.4f, 2.6f);
    // Each line runs from rim to rim: (8.3, 10.8) is 2.59 from its circle's centre, against a
    // radius of 2.6.
    c.Line(8.3f, 10.8f, 15.7f, 6.8f);
    c.Line(8.3f, 13.2f, 15.7f, 17.2f);
}

void inbox(Canvas c)
{
    poly(c, true, 1.0f, {P(3.0f, 13.0f), P(6.2f, 4.0f), P(17.8f, 4.0f), P(21.0f, 13.0f), P(21.0f, 20.0f), P(3.0f, 20.0f)});
    poly(c, false, 1.0f, {P(3.0f, 13.0f), P(8.4f, 13.0f), P(9.8f, 16.0f), P(14.2f, 16.0f), P(15.6f, 13.0f), P(21.0f, 13.0f)});
}

void wire(Canvas c)
{
    // Both controls are level with their nearer end, so the wire leaves and arrives horizontally.
    c.Bezier(3.0f, 18.0f, 9.0f, 18.0f, 15.0f, 6.0f, 21.0f, 6.0f);
    c.Dot(3.0f, 18.0f, 1.4f);
    c.Dot(21.0f, 6.0f, 1.4f);
}

void road(Canvas c)
{
    c.Line(7.0f, 3.0f, 4.0f, 21.0f);
    c.Line(17.0f, 3.0f, 20.0f, 21.0f);
    c.DashedLine(12.0f, 3.0f, 12.0f, 21.0f, 3.0f, 2.4f);
}

void street(Canvas c)
{
    c.Line(12.0f, 3.0f, 12.0f, 21.0f);
    poly(c, true, 1.0f, {P(5.0f, 5.0f), P(17.0f, 5.0f), P(19.4f, 7.4f), P(17.0f, 9.8f), P(5.0f, 9.8f)});
    c.Line(8.6f, 21.0f, 15.4f, 21.0f);
}

void route(Canvas c)
{
    c.Dot(5.6f, 18.4f, 1.6f);
    c.Circle(18.4f, 5.6f, 2.4f);
    // The curve ends at y 8, the lowest point of the circle, 5.6 + 2.4, so it does not run into
    // it.
    c.Bezier(5.6f, 18.4f, 5.6f, 9.0f, 18.4f, 15.0f, 18.4f, 8.0f);
}

void zone(Canvas c)
{
    // A side is 17.2 long, four times 2.6 + 1.7 = 4.3, so the dash pattern comes out whole and
    // looks the same at every corner. The sides are drawn clockwise from the upper left.
    c.DashedLine(3.4f, 3.4f, 20.6f, 3.4f, 2.6f, 1.7f);
    c.DashedLine(20.6f, 3.4f, 20.6f, 20.6f, 2.6f, 1.7f);
    c.DashedLine(20.6f, 20.6f, 3.4f, 20.6f, 2.6f, 1.7f);
    c.DashedLine(3.4f, 20.6f, 3.4f, 3.4f, 2.6f, 1.7f);
    c.Dot(12.0f, 12.0f, 1.4f);
}

void marker(Canvas c)
{
    poly(c, true, 1.0f, {P(12.0f, 2.8f), P(18.4f, 9.2f), P(12.0f, 21.2f), P(5.6f, 9.2f)});
    c.Dot(12.0f, 9.2f, 1.2f);
}

void boundary(Canvas c)
{
    static const P corners[5] = {P(4.0f, 6.0f), P(14.0f, 3.0f), P(21.0f, 10.0f), P(17.6f, 20.4f), P(5.0f, 18.4f)};
    // No corner radius here: rounding would pull the outline away from the dots that are set on
    // the corners next.
    c.Polyline(corners, 5, true, 0.0f);
    for (const P& p : corners) c.Dot(p.x, p.y, 1.4f);
}

void chunk(Canvas c)
{
    c.Rect(3.0f, 3.0f, 21.0f, 21.0f, 1.0f);
    c.Line(9.0f, 3.0f, 9.0f, 21.0f);
    c.Line(15.0f, 3.0f, 15.0f, 21.0f);
    c.Line(3.0f, 9.0f, 21.0f, 9.0f);
    c.Line(3.0f, 15.0f, 21.0f, 15.0f);
}

void stream(Canvas c)
{
    for (float y : {7.0f, 12.0f, 17.0f}) c.Bezier(3.0f, y, 8.0f, y - 3.0f, 14.0f, y + 3.0f, 21.0f, y);
}

void texture(Canvas c)
{
    c.Rect(3.0f, 3.0f, 21.0f, 21.0f, 1.6f);
    c.Line(3.0f, 10.0f, 10.0f, 3.0f);
    c.Line(3.0f, 17.0f, 17.0f, 3.0f);
    c.Line(7.0f, 21.0f, 21.0f, 7.0f);
    c.Line(14.0f, 21.0f, 21.0f, 14.0f);
}

void traffic(Canvas c)
{
    c.Rect(7.4f, 2.6f, 16.6f, 21.4f, 2.4f);
    for (float y : {7.0f, 12.0f, 17.0f}) c.Circle(12.0f, y, 1.8f);
}

void gauge(Canvas c)
{
    c.Arc(12.0f, 15.0f, 9.0f, pi, 2.0f * pi);
    c.Line(12.0f, 15.0f, 16.4f, 9.2f);
    c.Dot(12.0f, 15.0f, 1.4f);
    c.Line(3.0f, 19.0f, 21.0f, 19.0f);
}

void map_pin(Canvas c)
{
    c.PathClear();
    c.PathLineTo(12.0f, 21.4f);
    // From 144 to 396 degrees over the top: the round part starts at about (6.5, 13.6) and ends at
    // (17.5, 13.6). Straight lines join both to the tip, the second one drawn by closing the path.
    c.PathArcTo(12.0f, 9.6f, 6.8f, 0.8f * pi, 2.2f * pi);
    c.PathStroke(true, 1.0f);
    c.Circle(12.0f, 9.6f, 2.4f);
}

void palette(Canvas c)
{
    c.Circle(12.0f, 12.0f, 9.4f);
    c.Dot(8.0f, 9.0f, 1.2f);
    c.Dot(12.0f, 6.8f, 1.2f);
    c.Dot(16.0f, 9.0f, 1.2f);
    c.Dot(7.6f, 13.6f, 1.2f);
    c.Circle(14.6f, 15.4f, 2.2f);
}

void brush(Canvas c)
{
    c.Line(20.6f, 3.4f, 12.6f, 11.4f);
    poly(c, true, 1.4f, {P(13.8f, 12.6f), P(11.4f, 10.2f), P(7.8f, 12.4f), P(6.6f, 17.4f), P(3.0f, 20.8f), P(9.4f, 19.8f), P(12.2f, 17.2f)});
}

void camera(Canvas c)
{
    c.Rect(2.4f, 6.6f, 21.6f, 19.6f, 2.0f);
    poly(c, false, 1.0f, {P(7.6f, 6.6f), P(9.2f, 3.8f), P(14.8f, 3.8f), P(16.4f, 6.6f)});
    c.Circle(12.0f, 13.0f, 3.8f);
}

void bulb(Canvas c)
{
    c.PathClear();
    // The glass is a three-quarter turn over the top, from about (7.3, 14.1) to (16.7, 14.1); the
    // two points after it narrow the bulb to the base, and closing the path completes the left
    // side.
    c.PathArcTo(12.0f, 9.4f, 6.6f, 0.75f * pi, 2.25f * pi);
    c.PathLineTo(14.4f, 17.0f);
    c.PathLineTo(9.6f, 17.0f);
    c.PathStroke(true, 1.0f);
    c.Line(9.4f, 19.4f, 14.6f, 19.4f);
    c.Line(10.4f, 21.6f, 13.6f, 21.6f);
}

void bug(Canvas c)
{
    c.Ellipse(12.0f, 13.6f, 5.0f, 6.6f);
    c.Circle(12.0f, 5.2f, 2.2f);
    c.Line(12.0f, 7.4f, 12.0f, 20.2f);
    for (float y : {10.0f, 14.0f, 18.0f}) {
        // The slope of the legs comes from their height: -2.4 for the upper pair, 0 for the middle
        // one and 2.4 for the lower, so they spread out like a fan.
        float dy = (y - 14.0f) * 0.6f;
        c.Line(7.2f, y, 3.4f, y + dy);
        c.Line(16.8f, y, 20.6f, y + dy);
    }
}

void wifi(Canvas c)
{
    // Each arc covers the quarter turn that faces up, about the dot as centre. Drawn from the
    // smallest outwards, the waves appear in that order in a partial reveal.
    for (float r : {3.6f, 8.0f, 12.4f}) c.Arc(12.0f, 19.4f, r, -0.75f * pi, -0.25f * pi);
    c.Dot(12.0f, 19.4f, 1.4f);
}

void battery(Canvas c)
{
    c.Rect(2.4f, 7.0f, 19.4f, 17.0f, 1.6f);
    c.Line(21.6f, 10.4f, 21.6f, 13.6f);
    c.FillRect(5.4f, 10.0f, 10.6f, 14.0f, 0.2f);
}

void cpu(Canvas c)
{
    c.Rect(6.0f, 6.0f, 18.0f, 18.0f, 1.6f);
    c.Rect(9.4f, 9.4f, 14.6f, 14.6f, 0.6f);
    // One value places a pin on all four sides, as x above and below the chip and as y to its left
    // and right.
    for (float t : {9.4f, 12.0f, 14.6f}) {
        c.Line(t, 2.6f, t, 6.0f);
        c.Line(t, 18.0f, t, 21.4f);
        c.Line(2.6f, t, 6.0f, t);
        c.Line(18.0f, t, 21.4f, t);
    }
}

void plug(Canvas c)
{
    c.PathClear();
    c.PathLineTo(6.0f, 8.4f);
    c.PathLineTo(18.0f, 8.4f);
    c.PathLineTo(18.0f, 11.4f);
    // The lower half circle starts at (18, 11.4), where the line before it ended, and closing the
    // path draws the left side. Its lowest point, 11.4 + 6 = 17.4, is where the cord begins.
    c.PathArcTo(12.0f, 11.4f, 6.0f, 0.0f, pi);
    c.PathStroke(true, 1.0f);
    c.Line(9.0f, 3.0f, 9.0f, 8.4f);
    c.Line(15.0f, 3.0f, 15.0f, 8.4f);
    c.Line(12.0f, 17.4f, 12.0f, 21.4f);
}

void music(Canvas c)
{
    c.Circle(6.8f, 18.0f, 2.6f);
    c.Circle(17.2f, 16.0f, 2.6f);
    // The stems touch the right side of the notes: 6.8 + 2.6 = 9.4 and 17.2 + 2.6 = 19.8.
    poly(c, false, 0.6f, {P(9.4f, 18.0f), P(9.4f, 5.4f), P(19.8f, 3.4f), P(19.8f, 16.0f)});
}

void video(Canvas c)
{
    c.Rect(2.4f, 6.0f, 16.0f, 18.0f, 2.0f);
    poly(c, true, 1.0f, {P(16.0f, 10.4f), P(21.6f, 7.0f), P(21.6f, 17.0f), P(16.0f, 13.6f)});
}

void headphones(Canvas c)
{
    c.Arc(12.0f, 13.0f, 8.6f, pi, 2.0f * pi);
    c.Rect(2.6f, 13.0f, 7.0f, 20.4f, 1.6f);
    c.Rect(17.0f, 13.0f, 21.4f, 20.4f, 1.6f);
}

void gamepad(Canvas c)
{
    c.Rect(2.4f, 7.0f, 21.6f, 18.6f, 5.0f);
    c.Plus(7.6f, 12.8f, 2.2f);
    c.Dot(15.8f, 11.4f, 1.1f);
    c.Dot(18.2f, 13.8f, 1.1f);
}

void book(Canvas c)
{
    poly(c, true, 1.0f, {P(4.0f, 4.0f), P(11.0f, 4.0f), P(12.0f, 5.0f), P(13.0f, 4.0f), P(20.0f, 4.0f), P(20.0f, 19.0f),
                         P(13.0f, 19.0f), P(12.0f, 20.2f), P(11.0f, 19.0f), P(4.0f, 19.0f)});
    c.Line(12.0f, 5.0f, 12.0f, 20.2f);
}

void sliders(Canvas c)
{
    const float knobs[3] = {8.0f, 15.0f, 10.0f};
    for (int i = 0; i < 3; ++i) {
        float y = 7.0f + 5.0f * float(i);
        // The track is drawn in two pieces that stop at the knob's edge, 1.8 from its centre, so
        // that no line shows inside the ring. Tracks lie at y 7, 12 and 17.
        c.Line(3.0f, y, knobs[i] - 1.8f, y);
        c.Line(knobs[i] + 1.8f, y, 21.0f, y);
        c.Circle(knobs[i], y, 1.8f);
    }
}

void flask(Canvas c)
{
    poly(c, true, 1.4f, {P(9.4f, 2.8f), P(14.6f, 2.8f), P(14.6f, 9.0f), P(20.6f, 19.4f), P(19.4f, 21.2f), P(4.6f, 21.2f),
                         P(3.4f, 19.4f), P(9.4f, 9.0f)});
    c.Line(6.8f, 15.4f, 17.2f, 15.4f);
}

// [SECTION] Dispatch

using Routine = void (*)(Canvas);

// The index is the icon's id and must agree with its place in BuiltinIconNames: entry 4 draws the
// shield, and name 4 is "Shield". The order of the lines does not matter. A slot left out stays
// null, for which DrawBuiltinIcon draws nothing. The lambdas must not capture, or they could not
// turn into function pointers. Two slots set in one line are two names for the same drawing.
constexpr std::array<Routine, 256> make_table()
{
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
        // The slash has the same ends as that of glyph kind 9, so the animation finishes on this
        // very picture.
        DrawMicrophone(c);
        c.Line(3.8f, 3.8f, 20.2f, 20.2f);
    };
    t[93] = [](Canvas c) { person_with_badge(c, 1); };
    t[94] = [](Canvas c) { person_with_badge(c, 2); };
    t[101] = t[108] = [](Canvas c) { bomb(c, 0); };
    t[102] = flag;
    t[106] = t[208] = check_circle;
    t[107] = t[131] = DrawEyeOutline;
    t[109] = [](Canvas c) { bomb(c, 1); };
    // These three points are also the check of glyph kind 6, which therefore starts out as this
    // icon. Change them in both places.
    t[112] = [](Canvas c) { poly(c, false, 1.0f, {P(2.88f, 12.0f), P(8.96f, 18.46f), P(21.12f, 4.78f)}); };
    t[113] = t[122] = [](Canvas c) { c.Cross(12.0f, 12.0f, 6.4f); };
    t[114] = [](Canvas c) { c.Plus(12.0f, 12.0f, 7.4f); };
    t[115] = [](Canvas c) { c.Line(4.6f, 12.0f, 19.4f, 12.0f); };
    // The four chevrons are one shape: left and right mirror x (17 and 7, 8.6 and 15.4), while up
    // and down are those two with x and y swapped.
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
    // Glyph kind 1 starts from the same triangle with the same corner radius of 2.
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
    t[4] = [](Canvas c) { shield(c, 1); };
    t[12] = newspaper;
    t[13] = envelope;
    t[15] = t[211] = question;
    t[17] = calendar;
    t[19] = [](Canvas c) {
        skull(c);
        c.Line(2.6f, 2.6f, 5.0f, 5.0f);
        c.Line(21.4f, 2.6f, 19.0f, 5.0f);
    };
    t[24] = wallbang;
    t[25] = long_shot;
    t[26] = [](Canvas c) {
        crosshair(c);
        c.Line(3.8f, 20.2f, 20.2f, 3.8f);
    };
    t[27] = backstab;
    t[28] = assist;
    t[29] = revenge;
    t[30] = first_blood;
    t[31] = [](Canvas c) {
        skull(c);
        c.Line(19.4f, 2.4f, 19.4f, 6.4f);
        c.Line(21.6f, 2.4f, 21.6f, 6.4f);
    };
    t[32] = streak;
    t[33] = damage;
    t[34] = hit_marker;
    t[35] = armour;
    t[37] = [](Canvas c) {
        cartridge(c, 8.6f);
        cartridge(c, 15.4f);
    };
    t[39] = smg;
    t[50] = boots;
    t[51] = gloves;
    t[53] = magazine;
    t[55] = suppressor;
    t[56] = laser;
    t[57] = grip;
    t[59] = deaths;
    t[60] = [](Canvas c) { ratio(c, 18.6f); };
    t[61] = accuracy;
    t[66] = t[105] = crown;
    t[67] = [](Canvas c) { chevron_mark(c, 0); };
    t[68] = [](Canvas c) { chevron_mark(c, 1); };
    t[69] = graph;
    t[70] = [](Canvas c) { trend_arrow(c, 1); };
    t[71] = [](Canvas c) { trend_arrow(c, 0); };
    t[72] = [](Canvas c) {
        c.Circle(12.0f, 12.0f, 9.4f);
        c.Circle(12.0f, 12.0f, 6.2f);
    };
    t[73] = cash;
    t[75] = price_tag;
    t[78] = crate;
    t[79] = gift;
    t[81] = [](Canvas c) {
        c.Circle(7.4f, 7.4f, 2.6f);
        c.Circle(16.6f, 16.6f, 2.6f);
        c.Line(19.0f, 5.0f, 5.0f, 19.0f);
    };
    t[82] = restock;
    t[83] = t[111] = stopwatch;
    t[84] = trash;
    t[85] = bundle;
    // The bubble ends at 16.4 to leave room for its tail, whose tip comes to 16.4 + 3.6 = 20.
    t[86] = [](Canvas c) { speech_bubble(c, 1, 3.0f, 4.0f, 21.0f, 16.4f); };
    t[87] = [](Canvas c) {
        speech_bubble(c, 1, 2.4f, 3.0f, 15.6f, 11.8f);
        speech_bubble(c, 0, 8.4f, 9.6f, 21.6f, 17.8f);
    };
    t[90] = t[133] = [](Canvas c) { speaker(c, 0); };
    t[91] = [](Canvas c) { speaker(c, 1); };
    t[95] = report;
    t[96] = [](Canvas c) { c.Disc(12.0f, 12.0f, 6.0f); };
    t[97] = [](Canvas c) { c.Circle(12.0f, 12.0f, 6.0f); };
    t[98] = map;
    t[99] = mode_tdm;
    t[100] = mode_ffa;
    t[110] = round_mark;
    t[120] = [](Canvas c) { c.Arrow(19.6f, 12.0f, 4.4f, 12.0f, 6.4f); };
    t[121] = [](Canvas c) { c.Arrow(4.4f, 12.0f, 19.6f, 12.0f, 6.4f); };
    t[123] = [](Canvas c) {
        for (float y : {6.0f, 12.0f, 18.0f}) c.Line(3.6f, y, 20.4f, y);
    };
    t[124] = [](Canvas c) { three_dots(c, 0); };
    t[125] = [](Canvas c) { circle_mark(c, true); };
    t[126] = warning;
    t[129] = [](Canvas c) {
        poly(c, true, 1.0f, {P(3.0f, 4.0f), P(21.0f, 4.0f), P(14.0f, 12.6f), P(14.0f, 20.0f), P(10.0f, 18.0f), P(10.0f, 12.6f)});
    };
    t[130] = [](Canvas c) {
        c.Arrow(7.4f, 19.6f, 7.4f, 4.4f, 4.0f);
        c.Arrow(16.6f, 4.4f, 16.6f, 19.6f, 4.0f);
    };
    t[134] = brightness;
    t[135] = fullscreen;
    t[136] = keyboard;
    t[137] = mouse;
    t[138] = monitor;
    t[139] = ping;
    t[141] = folder;
    t[142] = edit;
    t[145] = [](Canvas c) {
        c.Rect(6.0f, 4.4f, 9.6f, 19.6f, 1.0f);
        c.Rect(14.4f, 4.4f, 18.0f, 19.6f, 1.0f);
    };
    t[146] = [](Canvas c) { c.Rect(5.0f, 5.0f, 19.0f, 19.0f, 2.0f); };
    t[147] = [](Canvas c) { skip(c, 0); };
    t[148] = [](Canvas c) { skip(c, 1); };
    t[149] = [](Canvas c) {
        c.Circle(12.0f, 12.0f, 9.4f);
        c.Disc(12.0f, 12.0f, 4.6f);
    };
    t[150] = repeat;
    t[151] = shuffle;
    t[154] = cut;
    t[155] = clipboard;
    t[156] = [](Canvas c) {
        clipboard(c);
        c.Arrow(12.0f, 9.4f, 12.0f, 17.6f, 3.6f);
    };
    t[157] = [](Canvas c) { chain_link(c, 0); };
    t[158] = [](Canvas c) { chain_link(c, 1); };
    t[161] = move;
    t[162] = rotate;
    t[163] = crop;
    t[164] = scale;
    t[165] = pointer;
    t[166] = ruler;
    t[167] = magnet;
    t[168] = [](Canvas c) { file(c, 0); };
    t[169] = [](Canvas c) { file(c, 1); };
    t[170] = [](Canvas c) { file(c, 2); };
    t[171] = folder_open;
    t[172] = image;
    t[175] = archive;
    t[176] = code;
    t[177] = terminal;
    t[178] = database;
    t[179] = server;
    t[180] = [](Canvas c) {
        cube(c);
        // The strip lies across the top face, between the midpoints of two opposite edges: (3.4 +
        // 12) / 2 = 7.7 and (7 + 2.6) / 2 = 4.8 at one end, (16.3, 9.2) at the other. It depends
        // on the corners in cube().
        c.Line(7.7f, 4.8f, 16.3f, 9.2f);
    };
    t[181] = clock_face;
    t[182] = table_grid;
    t[183] = tag;
    t[184] = hash;
    t[186] = chart;
    t[187] = home;
    t[188] = [](Canvas c) { c.Arrow(12.0f, 19.6f, 12.0f, 4.4f, 6.4f); };
    t[189] = [](Canvas c) { c.Arrow(12.0f, 4.4f, 12.0f, 19.6f, 6.4f); };
    t[190] = external_link;
    t[191] = [](Canvas c) { window_layout(c, 0); };
    t[192] = [](Canvas c) { window_layout(c, 1); };
    t[193] = [](Canvas c) { window_layout(c, 2); };
    t[194] = grid;
    t[195] = list_lines;
    t[196] = layers;
    t[197] = maximize;
    t[198] = restore;
    t[199] = [](Canvas c) { c.Line(5.0f, 18.0f, 19.0f, 18.0f); };
    t[200] = [](Canvas c) { three_dots(c, 1); };
    t[201] = drag_handle;
    t[202] = history;
    t[203] = [](Canvas c) { corner_brackets(c, 0); };
    t[204] = [](Canvas c) { corner_brackets(c, 1); };
    t[205] = focus;
    t[206] = bell;
    t[207] = [](Canvas c) {
        bell(c);
        c.Line(3.8f, 3.8f, 20.2f, 20.2f);
    };
    t[209] = [](Canvas c) {
        c.Circle(12.0f, 12.0f, 9.4f);
        c.Cross(12.0f, 12.0f, 3.8f);
    };
    t[210] = [](Canvas c) { circle_mark(c, false); };
    t[213] = pin;
    t[214] = bookmark;
    t[215] = heart;
    t[216] = share;
    t[218] = inbox;
    t[221] = cube;
    t[222] = wire;
    t[223] = road;
    t[224] = street;
    t[225] = route;
    t[226] = zone;
    t[227] = marker;
    t[228] = boundary;
    t[229] = chunk;
    t[230] = stream;
    t[231] = texture;
    t[232] = traffic;
    t[233] = gauge;
    t[237] = map_pin;
    t[239] = palette;
    t[240] = brush;
    t[241] = camera;
    t[242] = bulb;
    t[243] = bug;
    t[245] = wifi;
    t[246] = battery;
    t[247] = cpu;
    t[248] = plug;
    t[249] = music;
    t[250] = video;
    t[251] = headphones;
    t[252] = gamepad;
    t[253] = book;
    t[254] = sliders;
    t[255] = flask;
    return t;
}

// Built at compile time, so it can be used by code that runs before main and has no start-up order
// to heed.
constexpr std::array<Routine, 256> table = make_table();

} // namespace

void DrawEyeOutline(Canvas c)
{
    c.PathClear();
    c.PathLineTo(2.2f, 12.0f);
    // The lids are two curves between the corners of the eye, mirrored about y 12. With controls
    // at 5.6 the upper one reaches (24 + 6 x 5.6) / 8 = 7.2, which leaves 1.4 above the iris.
    c.PathBezierTo(7.0f, 5.6f, 17.0f, 5.6f, 21.8f, 12.0f);
    c.PathBezierTo(17.0f, 18.4f, 7.0f, 18.4f, 2.2f, 12.0f);
    c.PathStroke(true, 0.0f);
    c.Circle(12.0f, 12.0f, 3.4f);
}

void DrawMicrophone(Canvas c)
{
    c.Rect(9.2f, 2.6f, 14.8f, 13.4f, 2.8f);
    // The holder is the lower half circle from right to left. Its lowest point is 12 + 5.6 = 17.6,
    // where the stand starts. The radius 2.8 of the head above is half its width.
    c.Arc(12.0f, 12.0f, 5.6f, 0.0f, pi);
    c.Line(12.0f, 17.6f, 12.0f, 21.2f);
}

namespace {

// Part of a glyph at `alpha` of its colour; the recording's alpha is put back after.
template <class Draw>
void faded(Canvas c, float alpha, Draw draw)
{
    // While recording, the fading goes into the recording's alpha and multiplies what is already
    // there, so nested calls combine: 0.5 within 0.5 gives 0.25.
    if (c.Recording) {
        const float saved = c.Recording->CurrentAlpha;
        c.Recording->CurrentAlpha = saved * alpha;
        draw(c);
        c.Recording->CurrentAlpha = saved;
        return;
    }
    // Without a recording the alpha goes into the colour of a copy, and the caller's canvas stays
    // as it was. This is why `draw` has to use the canvas it is given: drawing on the outer one
    // would lose the fading.
    IconCanvas d = c;
    const float a = std::floor(float((c.Style.Color >> IM_COL32_A_SHIFT) & 0xFFu) * alpha + 0.5f);
    // An alpha of 255 at 0.5 rounds to 128. The clamp keeps the value within its eight bits, so it
    // cannot spill into a colour channel when shifted.
    d.Style.Color = (c.Style.Color & ~IM_COL32_A_MASK) | (ImU32(std::clamp(a, 0.0f, 255.0f)) << IM_COL32_A_SHIFT);
    draw(d);
}

// A bar of half length `half` through (x, y) at angle `a`.
void bar(Canvas c, float x, float y, float half, float a)
{
    // A half length of 10.18 at 45 degrees gives 7.2 along both axes, so a bar through the centre
    // runs from 4.8 to 19.2.
    const float dx = half * std::cos(a), dy = half * std::sin(a);
    c.Line(x - dx, y - dy, x + dx, y + dy);
}

void slash(Canvas c, float from, float to, float fraction)
{
    // The first point is the end that stays put; the line grows from it towards `to` as the
    // fraction rises.
    const P p[2] = {P(from, from), P(to, to)};
    c.PolylinePartial(p, 2, fraction, 0.0f);
}

float smoothstep(float x)
{
    // Eases in and out between 0 and 1, with 0.5 staying 0.5. Outside that range the polynomial
    // leaves 0..1, so the callers clamp first.
    return x * x * (3.0f - 2.0f * x);
}

// A float argument selects this overload, an int the still drawing further up.
void padlock(Canvas c, float t)
{
    // Three overlapping phases: s1 lifts during 0 to 0.45, s2 lowers during 0.55 to 1, and u
    // swings sideways from 0.35 on. The lift s1 - s2 is thus 0 at both ends and 1 in between. At t
    // = 0.5 the shackle is fully raised, cy = 7.4, and has moved 3.8 x 0.135 = 0.5 to the right.
    const float s1 = smoothstep(std::clamp(t / 0.45f, 0.0f, 1.0f));
    const float s2 = smoothstep(std::clamp((t - 0.55f) / 0.45f, 0.0f, 1.0f));
    const float u = smoothstep(std::clamp((t - 0.35f) / 0.65f, 0.0f, 1.0f));
    // The shackle lifts, swings right and drops back; its left leg shortens
    // to nothing as it swings out of the body.
    const float cx = 12.0f + 3.8f * u, cy = 9.6f - 2.2f * (s1 - s2);
    c.EllipticalArc(cx, cy, 4.4f, 4.4f, pi, 2.0f * pi);
    // The left leg is 1.8 long at t = 0 and vanishes at t = 1, whereas the right one always
    // reaches the body's top at 11.4, however high the shackle is.
    c.Line(cx - 4.4f, cy, cx - 4.4f, cy + (11.4f - cy) * (1.0f - u));
    c.Line(cx + 4.4f, cy, cx + 4.4f, 11.4f);
    c.Rect(4.6f, 11.4f, 19.4f, 20.8f, 2.0f);
    c.Dot(12.0f, 16.0f, 1.2f);
}

} // namespace

void DrawGlyphShape(Canvas c, int kind, float state)
{
    // Clamping a NaN returns the NaN, which would then reach the coordinates, so it is turned into
    // 0 first.
    const float t = std::isnan(state) ? 0.0f : std::clamp(state, 0.0f, 1.0f);
    switch (kind) {
    case 0: { // menu to close
        // The outer bars move to the centre while turning 45 degrees in opposite senses. They grow
        // from 8.2 to 10.18 so that the finished cross spans 4.8 to 19.2.
        const float half = 8.2f + 1.98f * t, a = pi * t / 4.0f;
        bar(c, 12.0f, 6.6f + 5.4f * t, half, a);
        bar(c, 12.0f, 17.4f - 5.4f * t, half, -a);
        // The middle bar is gone by half way, before the others meet there. At t = 0.25 it is 6.15
        // to either side and at half its alpha.
        if (t < 0.5f) {
            const float l = 8.2f * (1.0f - t);
            faded(c, std::clamp(1.0f - 2.0f * t, 0.0f, 1.0f), [&](Canvas f) { f.Line(12.0f - l, 12.0f, 12.0f + l, 12.0f); });
        }
        return;
    }
    case 1: { // play to pause
        // Four corners from start to finish. At t = 0 the second and third coincide at (19.8, 12)
        // and the shape is a triangle; at t = 1 it is the left bar, x 6 to 10 and y 4 to 20.
        const P p[4] = {P(6.8f - 0.8f * t, 4.0f), P(19.8f - 9.8f * t, 12.0f - 8.0f * t),
                        P(19.8f - 9.8f * t, 12.0f + 8.0f * t), P(6.8f - 0.8f * t, 20.0f)};
        c.Polyline(p, 4, true, 2.0f - t);
        // The right bar opens from the centre line outwards; near 0 it has hardly any height and
        // is left out.
        if (t > 0.02f) faded(c, t, [&](Canvas f) { f.Rect(14.0f, 12.0f - 8.0f * t, 18.0f, 12.0f + 8.0f * t, 1.0f); });
        return;
    }
    case 2: // plus to minus
        c.Line(3.6f + 0.2f * t, 12.0f, 20.4f - 0.2f * t, 12.0f);
        // The upright shrinks towards the centre as it fades, and is dropped before its length
        // gets to 0.
        if (t < 0.98f) {
            const float l = 8.4f * (1.0f - t);
            faded(c, std::clamp(1.0f - t, 0.0f, 1.0f), [&](Canvas f) { f.Line(12.0f, 12.0f - l, 12.0f, 12.0f + l); });
        }
        return;
    case 3: { // plus to close
        // The plus turns by 45 degrees into a cross, growing to the same half length of 10.18 that
        // kind 0 ends with.
        const float half = 8.4f + 1.78f * t, a = pi * t / 4.0f;
        bar(c, 12.0f, 12.0f, half, a);
        bar(c, 12.0f, 12.0f, half, a + pi / 2.0f);
        return;
    }
    case 4: { // chevron right to down
        const float a = pi * t / 2.0f, cs = std::cos(a), sn = std::sin(a);
        // Offsets from the centre, which the loop turns by up to 90 degrees. They reproduce the
        // chevrons of the icon table: the point (3.4, 0) starts at (15.4, 12), facing right, and
        // ends at (12, 15.4), facing down.
        const P unit[3] = {P(-5.0f, -6.2f), P(3.4f, 0.0f), P(-5.0f, 6.2f)};
        P p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = P(12.0f + unit[i].x * cs - unit[i].y * sn, 12.0f + unit[i].x * sn + unit[i].y * cs);
        c.Polyline(p, 3, false, 1.0f);
        return;
    }
    case 5: { // arrow left to right, through half a turn
        // Tail and tip are always opposite each other, 8.2 from the centre. The tip goes from the
        // left over the top, where it points up at t = 0.5, to the right.
        const float dx = 8.2f * std::cos(pi * t), dy = 8.2f * std::sin(pi * t);
        c.Arrow(12.0f + dx, 12.0f + dy, 12.0f - dx, 12.0f - dy, 5.0f);
        return;
    }
    case 6: { // check to cross: the check undraws, then the two strokes draw on
        const P check[3] = {P(2.88f, 12.0f), P(8.96f, 18.46f), P(21.12f, 4.78f)};
        // The check loses its length from its far end and is gone at t = 0.5.
        c.PolylinePartial(check, 3, 1.0f - std::min(1.0f, 2.0f * t), 1.0f);
        // The second half is split again between the strokes: the first grows from 0.5 to 0.75,
        // the second from there to 1. At t = 0.6, d is 0.2, which gives 0.4 of the first and none
        // of the second.
        const float d = std::clamp(2.0f * t - 1.0f, 0.0f, 1.0f);
        const P first[2] = {P(4.8f, 4.8f), P(19.2f, 19.2f)};
        const P second[2] = {P(19.2f, 4.8f), P(4.8f, 19.2f)};
        c.PolylinePartial(first, 2, std::clamp(2.0f * d, 0.0f, 1.0f), 0.0f);
        c.PolylinePartial(second, 2, std::clamp(2.0f * d - 1.0f, 0.0f, 1.0f), 0.0f);
        return;
    }
    case 7: // eye to crossed out, the slash growing from its top-left end
        DrawEyeOutline(c);
        slash(c, 3.4f, 20.6f, t);
        return;
    case 8: padlock(c, t); return;
    case 9: // microphone to muted
        DrawMicrophone(c);
        slash(c, 3.8f, 20.2f, t);
        return;
    default: return;
    }
}

void DrawBuiltinIcon(Canvas canvas, int id)
{
    // The range is tested before the index is used, since a negative id cast to size_t would
    // become a huge one.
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
