#pragma once
// TBTFront: the base of every component that owns a front-panel element. The component sits on
// the sheet, its element on the front-panel design; the main window creates the element from
// FrontClassName and hands it over with SetFrontElement. The component never frees it.
//
// Run-time pattern of every derived class: the element is remembered once, as its own class,
// when it is linked, so that Step reads or writes it without a cast or a lookup. A component
// without an element (a palette page, a test bench) steps as if nothing changed.
//
// Either side may go first (a deletion, an undo, a project closed in another order): the
// element's end unlinks the component, and the component's end clears every callback it bound
// on the element, so neither calls into the other after it is gone.
#include <QMetaObject>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "core/library_component.h"
#include "platform/basic_types.h"
#include "platform/canvas.h"

class TFP_Element;

// word in ARIAL of the given height, style and colour with a clear brush, centred on (cx, cy);
// the font style is plain again afterwards.
void DrawBodyWord(TCanvas& canvas, int32_t cx, int32_t cy, const QString& word, int32_t height,
                  TColor color, TFontStyles style = 0);

// A screen filled with fill around (cx, cy), reaching halfWidth and halfHeight from the centre,
// framed in frame with a pen of penWidth.
void DrawScreen(TCanvas& canvas, int32_t cx, int32_t cy, int32_t halfWidth, int32_t halfHeight,
                int32_t penWidth, TColor frame, TColor fill);

class TBTFront : public TBTLibrary {
 public:
  ~TBTFront() override;
  // The library defaults, then the body colours of the front-linked family and the element
  // class its info names.
  void Create() override;
  // Unbinds the previous element, then watches the new one's end.
  void SetFrontElement(TFP_Element* element) override;
  // The inherited hint, followed by the element's hint text in double quotes on a new line
  // when the element has one.
  QString GetHint() override;

 protected:
  // The one value most front-linked components take or give.
  enum : int32_t { InValue = 0 };
  enum : int32_t { OutValue = 0 };

  explicit TBTFront(const TLibraryInfo& info) : TBTLibrary(info) {}

  // Sets one of the linked element's callbacks to a handler that calls this component; it is
  // cleared again when the component goes or links another element.
  template <class F, class H>
  void BindElementEvent(F& event, H&& handler) {
    event = std::forward<H>(handler);
    for (const TBinding& b : FBindings)
      if (b.Event == &event) return;
    FBindings.push_back({&event, [&event] { event = nullptr; }});
  }

  // Paints the body again when the element shows another state than `drawn`, the one the body
  // was last painted for, which then takes it.
  template <class T, class D>
  void RepaintOnChange(TCanvas& canvas, const T& shown, D& drawn) {
    if (drawn == shown) return;
    drawn = shown;
    Paint(canvas);
  }

 private:
  struct TBinding {
    const void* Event;
    std::function<void()> Clear;
  };
  // Clears the bound callbacks of a living element and stops watching it.
  void Unbind();

  std::vector<TBinding> FBindings;
  QMetaObject::Connection FElementEnd;
};

// A front-linked component whose element is of class E: SetFrontElement keeps the element as
// E (nullptr when it is of another class) and then lets the final class prepare it.
template <class E>
class TBTFrontOf : public TBTFront {
 public:
  void SetFrontElement(TFP_Element* element) override {
    TBTFront::SetFrontElement(element);
    FElement = dynamic_cast<E*>(element);
    if (FElement) SetUpElement(*FElement);
  }
  E* Element() const { return FElement; }

 protected:
  explicit TBTFrontOf(const TLibraryInfo& info) : TBTFront(info) {}
  // Class-specific preparation of a newly linked element (push-button mode, digital range,
  // callbacks bound to the component). Nothing in the base.
  virtual void SetUpElement(E& element) { (void)element; }

  E* FElement = nullptr;
};
