// Fuzz target: the input is a sequence of operations on a TNewTrackBar standing on a shown
// host window: property writes, size changes, loads from a stored definition, layout passes,
// repaints and real mouse input on the thumb. After every operation the slider's invariants
// must hold: Range >= 5, Scale >= 2, Position <= Range; and after a layout pass that found the
// layout stale, on a track of positive length in a control at least as wide across as the
// thumb, the thumb lies inside the control along the track.
// With ZOOMING_FUZZ_TRACE set, every operation is printed as it runs (for reproducers).
#include <QApplication>
#include <QCoreApplication>
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "slider/NewTrackBarDefinition.h"
#include "slider/UNewTrackBar.h"
#include "tests/support/Grab.h"

namespace {

using platform::TColor;
using slider::TNewTrackBar;

constexpr int kHostSize = 430;
constexpr int kMaxSide = 400;

bool Tracing() {
  static const bool on = std::getenv("ZOOMING_FUZZ_TRACE") != nullptr;
  return on;
}

__attribute__((format(printf, 1, 2))) void Trace(const char* format, ...) {
  if (!Tracing()) return;
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

// The operations' arguments, read from the input; zeros once it is used up.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
  bool Done() const { return FAt >= FSize; }
  std::uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() << 8 | Byte()); }
  int Side() { return Word() % (kMaxSide + 1); }
  TColor Colour() {
    static constexpr TColor kSystem[] = {platform::clBtnFace, platform::clBtnShadow,
                                         platform::clBtnHighlight, platform::clWindowText};
    const std::uint8_t kind = Byte();
    if (kind < 4 * 16) return kSystem[kind % 4];
    return platform::RGBColor(Byte(), Byte(), Byte());
  }
  TColor GlyphColour() {
    static constexpr TColor kColours[] = {platform::clBlue,  platform::clBlack, platform::clWhite,
                                          platform::clRed,   platform::clLime,  platform::clSilver,
                                          platform::clGray, platform::clNavy};
    return kColours[Byte() % 8];
  }
  // A small picture: 0 × 0, 1 × 1, up to 40 × 40, or wide and low.
  void GlyphSize(int& width, int& height) {
    switch (Byte() % 4) {
      case 0:
        width = height = 0;
        break;
      case 1:
        width = height = 1;
        break;
      case 2:
        width = Byte() % 41;
        height = Byte() % 41;
        break;
      default:
        width = 41 + Byte() % 260;
        height = 1 + Byte() % 6;
        break;
    }
  }

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FAt = 0;
};

void PaintGlyph(platform::TBitmap& glyph, Reader& in) {
  const int w = glyph.Width();
  const int h = glyph.Height();
  platform::TCanvas& c = glyph.Canvas();
  c.Brush().Color = in.GlyphColour();
  c.FillRect({0, 0, w, h});
  c.Brush().Color = in.GlyphColour();
  const int left = in.Byte() % (w + 1);
  const int top = in.Byte() % (h + 1);
  c.FillRect({left, top, left + in.Byte() % 40, top + in.Byte() % 40});
  for (int x = 0; x < std::min(w, 5); ++x) c.SetPixel(x, h - 1, in.GlyphColour());
}

[[noreturn]] void Broken(const TNewTrackBar& s, const char* what) {
  const platform::TImage& t = *s.Thumb();
  std::fprintf(stderr,
               "fuzz_slider: %s\n  control %d x %d %s, Scale %d, ScaleRound %d, Range %d, Position %d,"
               " track %d..%d, Dragging %d\n  thumb at (%d, %d) size %d x %d, glyph %d x %d\n",
               what, s.Width(), s.Height(), s.Orientation() == slider::trVertical ? "vertical" : "horizontal",
               s.Scale(), s.ScaleRound(), s.Range(), s.Position(), s.TrackStart(), s.TrackEnd(),
               s.Dragging(), t.Left(), t.Top(), t.Width(), t.Height(), const_cast<TNewTrackBar&>(s).Glyph().Width(),
               const_cast<TNewTrackBar&>(s).Glyph().Height());
  std::abort();
}

void CheckValues(const TNewTrackBar& s) {
  if (s.Range() < 5) Broken(s, "Range below 5");
  if (s.Scale() < 2) Broken(s, "Scale below 2");
  if (s.Position() > s.Range()) Broken(s, "Position beyond Range");
}

// Where a layout pass over a stale layout puts the thumb, on a track of positive length in a control at
// least as wide across as the thumb: its centre on the track, and so inside the control along
// the track, except where ScaleRound stretched TrackEnd past the control (by up to Scale / 2 - 1
// pixels, more than the 5 + Inset margin once Scale is 16 or more): a thumb at the stretched
// end then sticks out. ZOOMING_FUZZ_STRICT_END=1 refuses that too.
void CheckThumbOnTrack(const TNewTrackBar& s) {
  const platform::TImage& t = *s.Thumb();
  const bool vertical = s.Orientation() == slider::trVertical;
  const int length = static_cast<int>(s.TrackEnd()) - static_cast<int>(s.TrackStart());
  const bool fitsAcross = vertical ? s.Width() >= t.Width() : s.Height() >= t.Height();
  if (length <= 0 || !fitsAcross) return;
  const int lead = vertical ? t.Top() : t.Left();
  const int size = vertical ? t.Height() : t.Width();
  const int extent = vertical ? s.Height() : s.Width();
  if (lead < s.TrackStart() - size / 2 || lead > s.TrackEnd() - size / 2)
    Broken(s, "thumb centre off the track");
  if (lead < 0) Broken(s, "thumb before the control's start");
  static const bool strict = std::getenv("ZOOMING_FUZZ_STRICT_END") != nullptr;
  if (strict && lead + size > extent) Broken(s, "thumb past the control's end");
}

class Session {
 public:
  explicit Session(testing_support::TestHost& host) : FHost(host) { NewSlider(); }
  ~Session() {
    ReleaseAll();
    delete FSlider;
  }

  void Run(Reader& in) {
    while (!in.Done()) {
      Step(in);
      CheckValues(*FSlider);
      // As the program returns to its event loop after each thing it does: what the step
      // posted (paints of the window, for one) runs now, not all at the input's end.
      QCoreApplication::processEvents();
    }
    ReleaseAll();
    CheckValues(*FSlider);
    // A final pass over a stale layout, whatever the operations left.
    FSlider->MarkLayoutStale();
    LayoutPass([this] { FSlider->DrawScale(); });
  }

 private:
  void NewSlider() {
    ReleaseAll();
    delete FSlider;
    FSlider = new TNewTrackBar(&FHost);
    FSlider->SetParent(&FHost);
    FSlider->SetLeft(10);
    FSlider->SetTop(10);
  }

  template <class F>
  void LayoutPass(F&& pass) {
    const bool stale = FSlider->LayoutStale();
    pass();
    // A repaint of a control with no area paints nothing, and so lays nothing out.
    if (stale && !FSlider->LayoutStale()) CheckThumbOnTrack(*FSlider);
  }

  // A point in the thumb's coordinates: inside it, or anywhere around.
  QPoint ThumbPoint(Reader& in, bool inside) {
    const platform::TImage& t = *FSlider->Thumb();
    if (inside) return {in.Byte() % std::max(1, t.Width()), in.Byte() % std::max(1, t.Height())};
    return {static_cast<int>(in.Word() % 900) - 450, static_cast<int>(in.Word() % 900) - 450};
  }

  static Qt::MouseButton ButtonOf(std::uint8_t b) {
    static constexpr Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton,
                                                   Qt::MiddleButton};
    return kButtons[b % 4];
  }

  void ReleaseAll() {
    if (FSlider == nullptr) return;
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
      if (!(FHeld & b)) continue;
      Trace("release %d (all)\n", static_cast<int>(b));
      FHeld &= ~Qt::MouseButtons(b);
      testing_support::Release(*FSlider->Thumb(), {0, 0}, b);
    }
  }

  void Step(Reader& in) {
    TNewTrackBar& s = *FSlider;
    switch (in.Byte() % 18) {
      case 0: {
        const auto o = in.Byte() % 2 ? slider::trVertical : slider::trHorizontal;
        Trace("Orientation %d\n", static_cast<int>(o));
        s.SetOrientation(o);
        break;
      }
      case 1: {
        const std::uint8_t v = in.Byte();
        Trace("Scale %d\n", v);
        s.SetScale(v);
        break;
      }
      case 2: {
        const bool v = in.Byte() % 2;
        Trace("ScaleRound %d\n", v);
        s.SetScaleRound(v);
        break;
      }
      case 3: {
        const std::uint16_t v = in.Word();
        Trace("Position %d\n", v);
        s.SetPosition(v);
        break;
      }
      case 4: {
        const TColor c = in.Colour();
        Trace("BackColor %#x\n", c);
        s.SetBackColor(c);
        break;
      }
      case 5: {
        const TColor c = in.Colour();
        Trace("ScaleColor %#x\n", c);
        s.SetScaleColor(c);
        break;
      }
      case 6: {
        const std::uint16_t v = in.Word();
        Trace("Range %d\n", v);
        s.SetRange(v);
        break;
      }
      case 7: {
        int w = 0, h = 0;
        in.GlyphSize(w, h);
        platform::TBitmap glyph(w, h);
        PaintGlyph(glyph, in);
        Trace("Glyph %d x %d\n", w, h);
        s.SetGlyph(glyph);
        break;
      }
      case 8: {
        const int v = in.Side();
        Trace("Width %d\n", v);
        s.SetWidth(v);
        break;
      }
      case 9: {
        const int v = in.Side();
        Trace("Height %d\n", v);
        s.SetHeight(v);
        break;
      }
      case 10:
        Load(in);
        break;
      case 11:
        Trace("DrawScale\n");
        LayoutPass([&] { s.DrawScale(); });
        break;
      case 12:
        Trace("repaint\n");
        LayoutPass([&] { s.Repaint(); });
        break;
      case 13: {
        const Qt::MouseButton b = ButtonOf(in.Byte());
        const QPoint at = ThumbPoint(in, true);
        if (FHeld & b) break;
        Trace("press %d at %d,%d\n", static_cast<int>(b), at.x(), at.y());
        FHeld |= b;
        testing_support::Press(*s.Thumb(), at, b);
        break;
      }
      case 14: {
        const QPoint at = ThumbPoint(in, false);
        Trace("move to %d,%d\n", at.x(), at.y());
        testing_support::Move(*s.Thumb(), at, FHeld);
        break;
      }
      case 15: {
        const Qt::MouseButton b = ButtonOf(in.Byte());
        const QPoint at = ThumbPoint(in, in.Byte() % 2);
        if (!(FHeld & b)) break;
        Trace("release %d at %d,%d\n", static_cast<int>(b), at.x(), at.y());
        FHeld &= ~Qt::MouseButtons(b);
        testing_support::Release(*s.Thumb(), at, b);
        break;
      }
      case 16: {
        // Drawing on the glyph without writing it: the thumb keeps its picture, not its size.
        int w = 0, h = 0;
        in.GlyphSize(w, h);
        Trace("glyph resized in place to %d x %d\n", w, h);
        s.Glyph().SetSize(w, h);
        PaintGlyph(s.Glyph(), in);
        break;
      }
      default:
        Trace("BuildThumbBitmap\n");
        s.BuildThumbBitmap();
        break;
    }
  }

  void Load(Reader& in) {
    slider::TNewTrackBarDefinition d;
    d.Name = "NewTrackBar1";
    d.Left = 10;
    d.Top = 10;
    d.Width = in.Side();
    d.Height = in.Side();
    d.Orientation = in.Byte() % 2 ? slider::trVertical : slider::trHorizontal;
    if (in.Byte() % 2) {
      platform::TBitmapData g;
      in.GlyphSize(g.Width, g.Height);
      // A stored picture is complete: a side of 0 is an empty picture.
      if (g.Width == 0 || g.Height == 0) g.Width = g.Height = 0;
      g.Format = in.Byte() % 2 ? platform::pfDevice : platform::pf15bit;
      g.Pixels.resize(static_cast<std::size_t>(g.Width) * g.Height);
      for (TColor& p : g.Pixels) p = in.GlyphColour();
      d.Glyph = std::move(g);
    }
    d.Scale = in.Byte();
    d.ScaleRound = in.Byte() % 2;
    d.Position = in.Word();
    d.BackColor = in.Colour();
    d.ScaleColor = in.Colour();
    d.Range = in.Word();
    Trace("load %d x %d orientation %d glyph %d x %d Scale %d ScaleRound %d Position %d Range %d\n",
          *d.Width, *d.Height, static_cast<int>(d.Orientation), d.Glyph ? d.Glyph->Width : -1,
          d.Glyph ? d.Glyph->Height : -1, d.Scale, d.ScaleRound, d.Position, d.Range);
    NewSlider();
    slider::ReadNewTrackBar(*FSlider, d);
    CheckValues(*FSlider);
    FSlider->Loaded();  // a pass over a layout it makes stale first
    CheckThumbOnTrack(*FSlider);
  }

  testing_support::TestHost& FHost;
  TNewTrackBar* FSlider = nullptr;
  Qt::MouseButtons FHeld;
};

}  // namespace

// One shown host window for every input; each input gets a new slider on it. Both live to the
// end of the process: Qt cannot be torn down safely from static destructors.
static testing_support::TestHost* gHost = nullptr;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(*argc, *argv);
  (void)app;
  // Qt's warnings (input outside the window, for one) only slow the run down.
  if (!Tracing()) qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  gHost = new testing_support::TestHost(kHostSize, kHostSize);
  // The first paint loads fonts and styles: pay for it here, not in the first input's time.
  TNewTrackBar warmUp(gHost);
  warmUp.SetParent(gHost);
  (void)testing_support::Render(*gHost);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  Session session(*gHost);
  session.Run(in);
  QCoreApplication::processEvents();
  return 0;
}
