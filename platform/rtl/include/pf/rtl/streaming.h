#pragma once
// Form descriptions: our text format for the components a form, data module or text module is created with.
//
//   object FrmLoginInstall: TFrmLoginInstall
//     Caption = 'Login'
//     Color = clPaper
//     OnKeyDown = KalvTitleFormKeyDown           (a method of the root's class)
//     Anchors = [akLeft, akTop]
//     Lines.Strings = ('one' 'two')
//     Font.Height = -12                          (sub-object property)
//     Hint = 'first line'#13#10 + 'second line'
//     Columns = <
//       item
//         Width = 40
//       end>
//     object oOk: TKalvTouchButton
//       Picture = resource 'login/ok.png'
//     end
//   end
//
// "inherited Name: TClass" applies a description on top of what the ancestor's description created.
// Descriptions are resources ending in ".pfm"; they are found by the class named in their first line.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pf/rtl/component.h"

namespace pf::rtl {

// Reads the descriptions of root's class chain, ancestors first. While reading, the components carry
// csLoading|csReading; children are created through the class registry with owner = root; afterwards loaded()
// runs for every read component in creation order, root last. Returns false when no class in the chain has a
// description; with `required` that raises EResNotFound("Resource <ClassName> not found") instead.
// Malformed text or a bad property raises EReadError naming the line.
bool readDescriptionFor(Component& root, bool required = true);
// Applies one description text to root (tools and tests).
void readDescription(Component& root, std::string_view text);
// Adds a description (in addition to the ".pfm" resources), keyed by the class in its first line.
void registerDescription(std::string_view text);
// The description text of a class (nullopt when it has none).
std::optional<std::string> findDescription(std::string_view className);
// Raw value text of a root property in the class's description, falling back to its ancestors' descriptions;
// nothing is created. nullopt when no description sets it.
std::optional<std::string> designPropOfClass(std::string_view className, std::string_view propName);

// Lets the UI layer place a created child into its enclosing component (the windowed parent), which the
// runtime knows nothing about. Called right after the child is created and named.
using ReaderParentHook = std::function<void(Component* child, Component* enclosing)>;
void setReaderParentHook(ReaderParentHook hook);

}  // namespace pf::rtl
