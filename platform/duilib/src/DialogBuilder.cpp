/*
 * Turns skin XML into a tree of controls. CDialogBuilder loads and parses the document, then gives
 * its root element to a Builder that serves one build and walks the elements recursively, applying
 * attributes and adding finished children to their containers. The first error text makes ok()
 * false and stops the walk; controls to be thrown away are queued and deleted when the build ends.
 * Controls made by the callback still belong to the callback, so they are detached from a
 * discarded tree first. On failure the caller gets null and a message in m_sError.
 */
#include "DialogBuilder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <set>
#include <vector>

#include "AttrParse.h"
#include "ButtonUI.h"
#include "ComboUI.h"
#include "EditUI.h"
#include "HorizontalLayoutUI.h"
#include "LabelUI.h"
#include "ListLabelElementUI.h"
#include "PaintManagerUI.h"
#include "ResourceStore.h"
#include "ShadowUI.h"
#include "VerticalLayoutUI.h"

namespace DuiLib {
namespace {

std::wstring W(const char* s) { return FromUtf8(s ? s : ""); }

// The length test comes first because the subtraction is unsigned and would wrap for a short name.
// For "bkimage" and "image" the comparison starts at offset 7 - 5 = 2.
bool EndsWithNoCase(const std::wstring& s, const wchar_t* suffix) {
  const std::wstring suf(suffix);
  return s.size() >= suf.size() && CompareNoCase(s.c_str() + (s.size() - suf.size()), suffix) == 0;
}

// Holds the state of a single build. The callback and the manager are borrowed, and either may be
// null.
class Builder {
 public:
  Builder(IDialogBuilderCallback* cb, CPaintManagerUI* pm, const std::wstring& name) : cb_(cb), pm_(pm), name_(name) {}

  // Under a Window element the children are the controls, and the window's own attributes and
  // resources go to the manager. Any other root element is itself built as the control.
  CControlUI* Build(const pugi::xml_node& window, CControlUI* parent) {
    if (CompareNoCase(W(window.name()).c_str(), L"Window") == 0) {
      ApplyWindowAttributes(window);
      CControlUI* first = nullptr;
      for (pugi::xml_node child : window.children()) {
        if (child.type() != pugi::node_element) continue;
        if (IsResourceTag(child)) { ApplyResource(child); continue; }
        CControlUI* c = BuildControl(child, parent);
        if (!ok()) break;
        if (c && !first) first = c;
        else if (c && c != first && !c->GetParent()) DiscardLater(c);  // one root only
      }
      if (!first && ok()) error_ = L"\"" + name_ + L"\" describes no controls.";
      CControlUI* result = ok() ? first : Abort(first);
      // Must follow Abort, which merely queues the root for deletion.
      Finish();
      return result;
    }
    CControlUI* c = BuildControl(window, parent);
    CControlUI* result = ok() ? c : Abort(c);
    Finish();
    return result;
  }

  bool ok() const { return error_.empty(); }
  const std::wstring& error() const { return error_; }

 private:
  CControlUI* Abort(CControlUI* root) {
    // Nothing built so far is handed out: delete what this build made.
    if (root && !root->GetParent()) DiscardLater(root);
    return nullptr;
  }

  // Controls of the callback stay the callback's, which may hand them out
  // again: a discarded subtree lets go of them before it is deleted, once
  // the build is over.
  void DiscardLater(CControlUI* c) {
    if (fromCallback_.count(c)) return;
    discard_.push_back(c);
  }

  // Searches a doomed tree for the callback's controls. It does not descend into one that it
  // finds, since whatever lies below belongs with that control.
  void DetachCallbackControls(CControlUI* c) {
    auto* container = static_cast<IContainerUI*>(c->GetInterface(L"IContainer"));
    if (!container) return;
    // Goes backwards because removing item i shifts the items after it; the lower indexes still to
    // be visited stay valid.
    for (int i = container->GetCount() - 1; i >= 0; --i) {
      CControlUI* child = container->GetItemAt(i);
      if (fromCallback_.count(child)) {
        container->RemoveAt(i, true);
        // Clears the parent link, which would otherwise point at a container about to be deleted.
        // The manager is kept.
        child->SetManager(child->GetManager(), nullptr, false);
      } else {
        DetachCallbackControls(child);
      }
    }
  }

  // Deletion waits until the walk is over because the sets hold plain addresses: a control
  // allocated where a deleted one had been could be mistaken for one already placed.
  void Finish() {
    for (CControlUI* c : discard_) {
      DetachCallbackControls(c);
      delete c;
    }
    discard_.clear();
  }

  static bool IsResourceTag(const pugi::xml_node& n) {
    const std::wstring tag = W(n.name());
    for (const wchar_t* t : {L"Font", L"Image", L"Default", L"Style", L"Include", L"MultiLanguage"})
      if (CompareNoCase(tag.c_str(), t) == 0) return true;
    return false;
  }

  // Of the resource tags only Font has an effect; the others are recognised so that they are not
  // taken for controls.
  void ApplyResource(const pugi::xml_node& n) {
    if (CompareNoCase(W(n.name()).c_str(), L"Font") != 0) return;
    const int id = n.attribute("id").as_int(-1);
    const std::wstring face = W(n.attribute("name").value());
    // A missing size gives 12, and the result is held to 1..400, so 0 becomes 1 and 1000 becomes
    // 400.
    const int size = std::clamp(n.attribute("size").as_int(12), 1, 400);
    const bool bold = ParseBool(W(n.attribute("bold").value()).c_str());
    const bool underline = ParseBool(W(n.attribute("underline").value()).c_str());
    const bool italic = ParseBool(W(n.attribute("italic").value()).c_str());
    const bool shared = ParseBool(W(n.attribute("shared").value()).c_str());
    const bool def = ParseBool(W(n.attribute("default").value()).c_str());
    // Shared fonts need no manager, so they are registered even when pm_ is null; other fonts are
    // skipped then.
    if (shared) CPaintManagerUI::AddSharedFont(id, face.c_str(), size, bold, underline, italic, def);
    else if (pm_) pm_->AddFont(id, face.c_str(), size, bold, underline, italic, def);
  }

  void ApplyWindowAttributes(const pugi::xml_node& w) {
    for (pugi::xml_attribute a : w.attributes()) {
      const std::wstring name = W(a.name()), value = W(a.value());
      // Runs before the manager test, so a missing image fails the build even when there is no
      // manager to apply the attribute to.
      CheckImage(name, value);
      if (!pm_) continue;
      const wchar_t* n = name.c_str();
      const wchar_t* v = value.c_str();
      // May be null, in which case the shadow attributes match no branch and are passed over, as
      // unknown names are.
      CShadowUI* shadow = pm_->GetShadow();
      if (CompareNoCase(n, L"size") == 0) {
        SIZE sz = ParseSize(v);
        // The size is scaled for DPI here, whereas the other measures below are handed over as
        // written.
        pm_->SetInitSize(pm_->GetDPIObj()->Scale(static_cast<int>(sz.cx)), pm_->GetDPIObj()->Scale(static_cast<int>(sz.cy)));
      } else if (CompareNoCase(n, L"sizebox") == 0) {
        RECT rc = ParseRect(v);
        pm_->SetSizeBox(rc);
      } else if (CompareNoCase(n, L"caption") == 0) {
        RECT rc = ParseRect(v);
        pm_->SetCaptionRect(rc);
      } else if (CompareNoCase(n, L"roundcorner") == 0) {
        SIZE sz = ParseSize(v);
        pm_->SetRoundCorner(sz.cx, sz.cy);
      } else if (CompareNoCase(n, L"mininfo") == 0) {
        SIZE sz = ParseSize(v);
        pm_->SetMinInfo(sz.cx, sz.cy);
      } else if (CompareNoCase(n, L"maxinfo") == 0) {
        SIZE sz = ParseSize(v);
        pm_->SetMaxInfo(sz.cx, sz.cy);
      } else if (CompareNoCase(n, L"defaultfontcolor") == 0) {
        pm_->SetDefaultFontColor(ParseColor(v));
      } else if (CompareNoCase(n, L"disabledfontcolor") == 0) {
        pm_->SetDefaultDisabledColor(ParseColor(v));
      } else if (shadow && CompareNoCase(n, L"showshadow") == 0) {
        shadow->ShowShadow(ParseBool(v));
      } else if (shadow && CompareNoCase(n, L"shadowsize") == 0) {
        shadow->SetSize(ParseInt(v));
      } else if (shadow && CompareNoCase(n, L"shadowsharpness") == 0) {
        shadow->SetSharpness(static_cast<unsigned>(ParseInt(v)));
      } else if (shadow && CompareNoCase(n, L"shadowdarkness") == 0) {
        shadow->SetDarkness(static_cast<unsigned>(ParseInt(v)));
      } else if (shadow && CompareNoCase(n, L"shadowposition") == 0) {
        SIZE sz = ParseSize(v);
        shadow->SetPosition(sz.cx, sz.cy);
      } else if (shadow && CompareNoCase(n, L"shadowcolor") == 0) {
        shadow->SetColor(ParseColor(v));
      }
    }
  }

  // Every image an attribute names must be in the archive.
  void CheckImage(const std::wstring& name, const std::wstring& value) {
    // Goes by the attribute name, so "bkimage", "foreimage" and "normalimage" are covered alike.
    // An earlier error is kept, because the first one is what gets reported.
    if (!ok() || !EndsWithNoCase(name, L"image") || value.empty()) return;
    // The value can hold more than a file name, so the file part is separated before the lookup.
    const ImageString img = ParseImageString(value.c_str());
    if (img.file.empty()) return;
    if (!CPaintManagerUI::GetImageEx(img.file.c_str()))
      error_ = L"The image \"" + img.file + L"\" that \"" + name_ +
               L"\" names is missing from the skin archive or is not a readable image.";
  }

  // Builds one element with its subtree. Null means an unknown tag, an error, or a callback
  // control that was already placed; ok() tells an error from the other two.
  CControlUI* BuildControl(const pugi::xml_node& node, CControlUI* parent) {
    // A depth of 256 is accepted and 257 is an error, which bounds the recursion on deeply nested
    // input. depth_ is not restored here, as the error ends the build.
    if (++depth_ > 256) {
      error_ = L"\"" + name_ + L"\" nests its controls too deeply.";
      return nullptr;
    }
    const std::wstring tag = W(node.name());
    // Built-in tags come first, so a callback can add tags but cannot replace these.
    CControlUI* control = CDialogBuilder::CreateKitControl(tag.c_str());
    bool fromCallback = false;
    if (!control && cb_) {
      control = cb_->CreateControl(tag.c_str());
      fromCallback = control != nullptr;
      if (fromCallback) fromCallback_.insert(control);
    }
    if (!control) {
      // This exit is not an error and siblings may follow, so the depth count has to be put back.
      --depth_;
      return nullptr;  // a tag nobody knows is passed over with its children
    }
    // A callback may hand out the same control again; it is placed once.
    const bool placedAlready = fromCallback && placed_.count(control) > 0;
    placed_.insert(control);
    // The manager is set before the attributes, so setters that consult it find it. A control
    // handed out again is skipped, because the null parent would cut it off from the container it
    // sits in.
    if (pm_ && !placedAlready) control->SetManager(pm_, nullptr, false);
    // A control handed out again still receives the attributes and children of this later element.
    for (pugi::xml_attribute a : node.attributes()) {
      const std::wstring name = W(a.name()), value = W(a.value());
      CheckImage(name, value);
      control->SetAttribute(name.c_str(), value.c_str());
    }
    if (auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"))) {
      for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (IsResourceTag(child)) continue;
        // The null parent leaves the adding to this loop, so a child has its attributes and its
        // own children before it joins the container.
        CControlUI* c = BuildControl(child, nullptr);
        if (!ok()) break;
        // insert().second is true only the first time, so no control is added to two containers or
        // twice to one. The test against control keeps a container from being put inside itself.
        if (c && !c->GetParent() && c != control && placedOnce_.insert(c).second) {
          if (!container->Add(c)) placedOnce_.erase(c);
        }
      }
    }
    // Nested calls pass a null parent, so this applies just to top-level controls, which join the
    // caller's container once complete.
    if (parent && !placedAlready && !control->GetParent() && placedOnce_.insert(control).second) {
      if (auto* pc = static_cast<IContainerUI*>(parent->GetInterface(L"IContainer"))) pc->Add(control);
    }
    --depth_;
    // A control without a parent queues itself and returns null, so its caller cannot queue it
    // again. One already in a container is not queued, which keeps Finish from deleting anything
    // twice.
    if (!ok() && !control->GetParent()) {
      DiscardLater(control);
      return nullptr;
    }
    // The caller must not add a reused control a second time, so it gets null although the build
    // is fine.
    return placedAlready ? nullptr : control;
  }

  IDialogBuilderCallback* cb_;
  CPaintManagerUI* pm_;
  std::wstring name_;
  // Empty means success; ok() tests nothing else.
  std::wstring error_;
  // Controls met so far in this build, used to notice when the callback returns one again.
  std::set<CControlUI*> placed_;
  // Controls that have been offered to a container.
  std::set<CControlUI*> placedOnce_;
  std::set<CControlUI*> fromCallback_;
  std::vector<CControlUI*> discard_;
  int depth_ = 0;
};

}  // namespace

// Returns a new control on each call, or null for an unknown tag, upon which BuildControl asks the
// callback. A new built-in control needs an entry in the table. The lambdas capture nothing, which
// lets them convert to plain function pointers.
CControlUI* CDialogBuilder::CreateKitControl(LPCTSTR tag) {
  struct Entry {
    const wchar_t* tag;
    CControlUI* (*make)();
  };
  static const Entry kEntries[] = {
      {L"Control", [] { return static_cast<CControlUI*>(new CControlUI); }},
      {L"Container", [] { return static_cast<CControlUI*>(new CContainerUI); }},
      {L"VerticalLayout", [] { return static_cast<CControlUI*>(new CVerticalLayoutUI); }},
      {L"HorizontalLayout", [] { return static_cast<CControlUI*>(new CHorizontalLayoutUI); }},
      {L"Button", [] { return static_cast<CControlUI*>(new CButtonUI); }},
      {L"Label", [] { return static_cast<CControlUI*>(new CLabelUI); }},
      {L"Edit", [] { return static_cast<CControlUI*>(new CEditUI); }},
      {L"Combo", [] { return static_cast<CControlUI*>(new CComboUI); }},
      {L"ListLabelElement", [] { return static_cast<CControlUI*>(new CListLabelElementUI); }},
  };
  if (!tag) return nullptr;
  for (const Entry& e : kEntries)
    if (CompareNoCase(tag, e.tag) == 0) return e.make();
  return nullptr;
}

CControlUI* CDialogBuilder::Create(LPCTSTR xml, LPCTSTR, IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager,
                                   CControlUI* pParent) {
  const std::wstring name(xml ? xml : L"");
  // Checked first so that the message can give the archive's own error instead of reporting a
  // missing file.
  if (!CPaintManagerUI::IsResourceZipOpen()) {
    m_sError = CDuiString(L"The window skin \"" + name + L"\" cannot be loaded: " +
                          CPaintManagerUI::GetResourceZipError().str() + L".");
    return nullptr;
  }
  std::vector<unsigned char> bytes;
  if (!CPaintManagerUI::ReadResourceFile(name.c_str(), bytes)) {
    m_sError = CDuiString(L"The window skin \"" + name + L"\" is missing from the skin archive or cannot be read.");
    return nullptr;
  }
  return CreateFromMemory(bytes.data(), bytes.size(), name.c_str(), pCallback, pManager, pParent);
}

CControlUI* CDialogBuilder::CreateFromMemory(const void* data, size_t size, LPCTSTR name,
                                             IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager,
                                             CControlUI* pParent) {
  // Clears the message of an earlier build, since one builder object may be used repeatedly.
  m_sError.Empty();
  const std::wstring skin(name ? name : L"skin");
  pugi::xml_document doc;
  // load_buffer parses a private copy, so the caller's bytes are neither changed nor needed
  // afterwards. The encoding is fixed to UTF-8 and not detected.
  pugi::xml_parse_result res = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
  if (!res) {
    m_sError = CDuiString(L"The window skin \"" + skin + L"\" is not well-formed XML (" + W(res.description()) +
                          L" at byte " + std::to_wstring(res.offset) + L").");
    return nullptr;
  }
  pugi::xml_node root = doc.document_element();
  if (!root) {
    m_sError = CDuiString(L"The window skin \"" + skin + L"\" is empty.");
    return nullptr;
  }
  Builder b(pCallback, pManager, skin);
  CControlUI* control = b.Build(root, pParent);
  if (!b.ok()) {
    m_sError = CDuiString(L"The window skin cannot be built: " + b.error());
    return nullptr;
  }
  // Reached when the root element is a tag that neither the table nor the callback knows: nothing
  // failed, yet nothing was built.
  if (!control) m_sError = CDuiString(L"The window skin \"" + skin + L"\" describes no controls.");
  return control;
}

}  // namespace DuiLib
