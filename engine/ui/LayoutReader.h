// Builds a widget tree from a JSON layout file.
//
// A layout file is one JSON object, the root widget. Every widget object has:
//   "type"      "Panel" | "Button" | "Image" | "Text" | "PageView" | "ScrollView" | "Widget"
//   "name"      widget name (found with seekWidgetByName), default ""
//   "tag"       int, default -1
//   "x", "y"    position in the parent (design units, from the parent's bottom-left), default 0
//   "w", "h"    content size; pictures size their widget when omitted
//   "anchorX", "anchorY"   default 0.5 (Panel, PageView, ScrollView: 0)
//   "scaleX", "scaleY", "scale"   default 1
//   "z"         local z-order, default 0
//   "visible"   default true
//   "touchEnabled"  default true for Button, PageView, ScrollView, false otherwise
//   "opacity"   0..255, default 255
//   "color"     [r, g, b] node tint, default white
//   "children"  array of widget objects
// Panel (and PageView / ScrollView):
//   "bgColor" [r, g, b] (solid background when present), "bgOpacity" 0..255, "bgImage" file name,
//   "clip" bool; ScrollView: "innerW", "innerH".
// Button: "normal", "pressed", "disabled" picture names; "title", "fontSize", "fontName",
//   "titleColor" [r, g, b].
// Image: "image" picture name.
// Text: "text", "fontSize" (default 24), "fontName" (default ""), "textColor" [r, g, b(, a)],
//   "hAlign" "left" | "center" | "right", "vAlign" "top" | "center" | "bottom",
//   "areaW", "areaH" (wrapping box). A Text's size follows its words: "w" and "h" are ignored.
// Children of a PageView of type "Panel" become its pages (others are plain children); children
// of a ScrollView go into its inner container.
// Members of the wrong type, colours outside 0..255, unknown alignments and widgets nested more
// than 64 deep are errors; unknown members are ignored; a missing picture is only logged.
#pragma once
#include <string>

namespace ze {
namespace ui {

class Widget;

class LayoutReader {
public:
    // The file is found on the search paths. On failure returns null and sets error to a message
    // naming the file and the fault (missing file, malformed JSON with its offset, unknown widget
    // type, wrong member type).
    static Widget* widgetFromJsonFile(const std::string& fileName, std::string* error = nullptr);
    static Widget* widgetFromJsonText(const std::string& text, std::string* error = nullptr,
                                      const std::string& sourceName = "<text>");
};

}  // namespace ui
}  // namespace ze
