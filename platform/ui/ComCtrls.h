// Common controls: tab controls, page controls and tab sheets, status bars, tool bars and tool
// buttons, tree views and list views.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Collection.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/StdCtrls.h"

namespace xkv {

// Declares controls made of many parts: tabs, pages, status panels, tool buttons, tree nodes and
// list items. Status bars, tree views and list views own their parts through a collection or node
// list, and the parts have a way back to the control. Page controls and tool bars hold plain
// pointers to child controls, in order. Friend declarations let a part and its container keep both
// ends of such a link in step. User input arrives through MouseDown and SystemKeyDown. A change of
// selection asks an OnChanging handler, which can refuse, and then fires OnChange; code changes
// tabs and pages without these events.
class TCustomTabControl;
class TPageControl;
class TPopupMenu;
class TMenuItem;

using TTabChangingEvent = TEvent<TObject*, bool&>;
using TDrawTabEvent = TEvent<TCustomTabControl*, int, const TRect&, bool>;
// The names registered for TPageControl's Style property in ComCtrls.cpp follow this order, so a
// new or moved value has to be changed in both places.
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
// The window style that makes a tab control draw its tabs through DrawTab.
constexpr DWORD TCS_OWNERDRAWFIXED = 0x2000;

// A row of tabs: a click on a tab asks OnChanging, changes the tab and fires OnChange; changes made
// in code fire neither. Owner-drawn tabs (OwnerDraw, or TCS_OWNERDRAWFIXED in CreateParams) are
// drawn by DrawTab, which OnDrawTab replaces when assigned.
class TCustomTabControl : public TCustomControl {
  XKV_CLASS(TCustomTabControl, TCustomControl)
public:
  explicit TCustomTabControl(TComponent* owner);

  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool v);
  TTabStyle Style() const { return style_; }
  void SetStyle(TTabStyle v);
  int TabHeight() const { return tabHeight_; }
  void SetTabHeight(int v);
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int v);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool v) { multiLine_ = v; }
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool v) { hotTrack_ = v; }
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* v);

  // The visible tabs.
  virtual int TabCount() const = 0;
  // TabRect, Paint and DescribeValue ask for indexes from 0 to TabCount() - 1. The text may hold a
  // hotkey mark, which TabRect strips before measuring.
  virtual AnsiString TabCaption(int tabIndex) const = 0;
  // The selected tab, counting visible tabs only; -1 for none.
  virtual int TabIndex() const = 0;
  TRect TabRect(int tabIndex) const;
  int IndexOfTabAt(int x, int y) const;
  // The area under the tabs, where pages go.
  TRect DisplayRect() const;

  bool FocusOnClick() const override { return true; }
  // In the Windows dialog protocol this answer keeps the arrow keys for the control instead of
  // moving the focus; SystemKeyDown needs them to change tabs.
  intptr_t WantedKeys() const override { return DLGC_WANTARROWS; }
  bool ChooseItem(const AnsiString& item) override;

  TNotifyEvent OnChange;
  // The bool is true on entry, and a handler sets it to false to keep the current tab. TabIndex
  // still gives the old tab at this point.
  TTabChangingEvent OnChanging;
  TDrawTabEvent OnDrawTab;

protected:
  virtual bool CanChange();
  virtual void Change();
  // An override replaces both the event and the default fill. Paint has already given the canvas
  // the control's font and brush colour and passes the rectangle from TabRect.
  virtual void DrawTab(int tabIndex, const TRect& rect, bool active);
  // Makes tab `tabIndex` the selected one (no events).
  virtual void SelectTab(int tabIndex) = 0;
  // A change of tab by the user: OnChanging, the change, OnChange.
  void ChangeTabByUser(int tabIndex);
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void SystemKeyDown(Word key, TShiftState shift) override;
  void Notification(TComponent* component, TOperation operation) override;
  AnsiString DescribeValue() const override;

private:
  bool IsOwnerDrawn();
  bool ownerDraw_ = false;
  TTabStyle style_ = tsTabs;
  // 0 means the height of the font's text plus 6 pixels. TabRect and DisplayRect must work out the
  // same height, or the pages would cover the tabs.
  int tabHeight_ = 0;
  // 0 makes a tab as wide as its own caption plus 12 pixels; another value gives all tabs that
  // width.
  int tabWidth_ = 0;
  bool multiLine_ = false;
  bool hotTrack_ = false;
  // Not owned. Notification clears it when the list is destroyed.
  TCustomImageList* images_ = nullptr;
};

// Tabs from a string list.
class TTabControl : public TCustomTabControl {
  XKV_CLASS(TTabControl, TCustomTabControl)
public:
  explicit TTabControl(TComponent* owner);
  ~TTabControl() override;
  // Edits made through this pointer reach the control too, because the list's OnChange is bound to
  // TabsChanged.
  TStrings* Tabs() const { return tabs_.get(); }
  // Copies the strings, so the caller keeps `v`, and tabs_ stays the same object with its handler
  // still bound.
  void SetTabs(TStrings* v) { tabs_->Assign(v); }
  int TabCount() const override { return tabs_->Count(); }
  AnsiString TabCaption(int tabIndex) const override { return tabs_->Get(tabIndex); }
  int TabIndex() const override { return tabIndex_; }
  void SetTabIndex(int v);

protected:
  void SelectTab(int tabIndex) override { SetTabIndex(tabIndex); }

private:
  void TabsChanged(TObject* sender);
  std::unique_ptr<TStringList> tabs_;
  // SetTabIndex and TabsChanged keep it between -1 and Count() - 1. Code may set -1 to select
  // nothing, but the next edit of a list with strings in it selects tab 0.
  int tabIndex_ = -1;
};

// A page of a page control; only the active page is visible.
class TTabSheet : public TWinControl {
  XKV_CLASS(TTabSheet, TWinControl)
public:
  explicit TTabSheet(TComponent* owner);
  void BeforeDestruction() override;

  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* v);
  // Registers the sheet with its page control as well. SetPageControl simply calls this, so there
  // is one path by which a sheet moves between page lists.
  void SetParent(TWinControl* parent) override;
  // Position among the pages of the page control.
  int PageIndex() const;
  void SetPageIndex(int v);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  // Index among the visible tabs, -1 when the tab is hidden.
  int TabIndex() const;
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer v) { imageIndex_ = v; }
  bool Highlighted() const { return highlighted_; }
  void SetHighlighted(bool v) { highlighted_ = v; }

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

protected:
  AnsiString DescribeValue() const override;

private:
  friend class TPageControl;
  void CMShowingChanged(TMessage& msg);
  void CMTextChanged(TMessage& msg);
  // Not nil while the sheet stands in that control's pages_. PageIndex and SetPageIndex rely on
  // this and do not check that their search found the sheet. InsertPage and RemovePage are the two
  // places that set it.
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
  Integer imageIndex_ = -1;
  bool highlighted_ = false;
};

// Two ways of counting meet here: page indexes cover every page, tab indexes only the pages with a
// visible tab. With pages A, B and C and B's tab hidden, C has page index 2 and tab index 1.
// PageOfTab turns a tab index into a page, and TTabSheet::TabIndex goes the other way, so the two
// kinds of index must not be mixed.
class TPageControl : public TCustomTabControl {
  XKV_CLASS(TPageControl, TCustomTabControl)
public:
  explicit TPageControl(TComponent* owner);

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return activePage_; }
  // Shows the page (moving the focus off the old page first); fires no events.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int v);
  // The page after (before) `current`, wrapping; only pages with a visible tab when asked.
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
  // Moves to the next page as Ctrl+Tab does (OnChanging and OnChange fire).
  void SelectNextPage(bool goForward);

  int TabCount() const override;
  AnsiString TabCaption(int tabIndex) const override;
  int TabIndex() const override;
  // The page of visible tab `tabIndex`, or nil.
  TTabSheet* PageOfTab(int tabIndex) const;

protected:
  void SelectTab(int tabIndex) override;
  // Replaces the incoming rectangle, so client-aligned sheets fill the area under the tabs. That
  // area depends on the tab height and on whether there are tabs, which is why changes to these
  // call Realign.
  void AdjustClientRect(TRect& rect) const override { rect = DisplayRect(); }

private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  // Called when a sheet changes its parent or is about to be destroyed. It passes the active page
  // on before it drops the sheet.
  void RemovePage(TTabSheet* page);
  void CMDialogKey(TMessage& msg);
  // In page order, hidden tabs included. The pointers do not own the sheets; a sheet takes itself
  // out in BeforeDestruction, before its pointer could dangle.
  std::vector<TTabSheet*> pages_;
  // Assigned in SetActivePage alone, so that the visibility of the sheets and the focus change
  // together with it.
  TTabSheet* activePage_ = nullptr;
};

// ---------------------------------------------------------------- status bar

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
class TStatusBar;

// Holds the settings of one panel and does no painting; that is the bar's part, through Paint and
// DrawPanel.
class TStatusPanel : public TCollectionItem {
  XKV_CLASS(TStatusPanel, TCollectionItem)
public:
  explicit TStatusPanel(TCollection* collection);
  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& v);
  int Width() const { return width_; }
  void SetWidth(int v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TStatusPanelBevel Bevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel v);
  TStatusPanelStyle Style() const { return style_; }
  void SetStyle(TStatusPanelStyle v);
  void Assign(TPersistent* source) override;

private:
  AnsiString text_;
  // In pixels. The last panel runs on to the right edge of the bar whatever its width says.
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
  TStatusPanelBevel bevel_ = pbLowered;
  TStatusPanelStyle style_ = psText;
};

// Puts typed access over TCollection and knows its bar. Add and Items cast without a check, so the
// collection must hold nothing but TStatusPanel items.
class TStatusPanels : public TCollection {
  XKV_CLASS(TStatusPanels, TCollection)
public:
  explicit TStatusPanels(TStatusBar* statusBar);
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }

protected:
  void Update(TCollectionItem* item) override;

private:
  TStatusBar* statusBar_;
};

using TDrawPanelEvent = TEvent<TStatusBar*, TStatusPanel*, const TRect&>;

class TStatusBar : public TWinControl {
  XKV_CLASS(TStatusBar, TWinControl)
public:
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;

  TStatusPanels* Panels() const { return panels_.get(); }
  void SetPanels(TStatusPanels* v) { panels_->Assign(v); }
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool v);
  const AnsiString& SimpleText() const { return simpleText_; }
  void SetSimpleText(const AnsiString& v);
  bool SizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool v) { sizeGrip_ = v; }
  TCanvas* Canvas() const { return canvas_; }
  // The rectangle of panel `index` (the last one runs to the right edge).
  TRect PanelRect(int index) const;

  TDrawPanelEvent OnDrawPanel;

protected:
  virtual void DrawPanel(TStatusPanel* panel, const TRect& rect);
  void Paint() override;
  AnsiString DescribeValue() const override;

private:
  // Owned by the bar; TStatusPanels keeps a plain pointer back, which is valid because the
  // collection does not outlive the bar.
  std::unique_ptr<TStatusPanels> panels_;
  bool simplePanel_ = false;
  AnsiString simpleText_;
  bool sizeGrip_ = true;
  TCanvas* canvas_;
};

// ---------------------------------------------------------------- tool bar

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
class TToolBar;

// toolBar_ links the button to the bar whose buttons_ gives its order; style_, grouped_,
// allowAllUp_ and down_ together decide what a click does to its state.
class TToolButton : public TGraphicControl {
  XKV_CLASS(TToolButton, TGraphicControl)
public:
  explicit TToolButton(TComponent* owner);
  void SetParent(TWinControl* parent) override;

  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer v);
  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  bool Grouped() const { return grouped_; }
  void SetGrouped(bool v) { grouped_ = v; }
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v) { allowAllUp_ = v; }
  bool Indeterminate() const { return indeterminate_; }
  void SetIndeterminate(bool v) { indeterminate_ = v; }
  bool Marked() const { return marked_; }
  void SetMarked(bool v) { marked_ = v; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool v) { wrap_ = v; }
  TMenuItem* MenuItem() const { return menuItem_; }
  void SetMenuItem(TMenuItem* v);
  TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
  void SetDropdownMenu(TPopupMenu* v);
  TToolBar* ToolBar() const { return toolBar_; }
  // Position among the tool bar's buttons.
  int Index() const;
  // A check button toggles (a grouped one stays down unless AllowAllUp), then OnClick.
  void Click() override;

  void BeforeDestruction() override;

protected:
  void Paint() override;
  AnsiString DescribeValue() const override;
  // The button points at a menu item and a popup menu that it does not own, and this override is
  // where it can hear of their destruction.
  void Notification(TComponent* component, TOperation operation) override;

private:
  // A hidden button takes no room, so a change of visibility affects the places of the buttons
  // after it.
  void CMVisibleChanged(TMessage& msg);
  // The grouped check buttons next to this one (separators end a group).
  std::vector<TToolButton*> GroupMates() const;
  Integer imageIndex_ = -1;
  TToolButtonStyle style_ = tbsButton;
  bool down_ = false;
  bool grouped_ = false;
  bool allowAllUp_ = false;
  bool indeterminate_ = false;
  bool marked_ = false;
  bool wrap_ = false;
  TMenuItem* menuItem_ = nullptr;
  TPopupMenu* dropdownMenu_ = nullptr;
  TToolBar* toolBar_ = nullptr;
};

// A bar of tool buttons laid out left to right, in order, without gaps; hidden buttons take no room.
class TToolBar : public TWinControl {
  XKV_CLASS(TToolBar, TWinControl)
public:
  explicit TToolBar(TComponent* owner);

  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TToolButton* Buttons(int index) const;
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int v);
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(int v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v) { flat_ = v; }
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* v);
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool v) { showCaptions_ = v; }
  bool List() const { return list_; }
  void SetList(bool v) { list_ = v; }
  bool Wrapable() const { return wrapable_; }
  void SetWrapable(bool v) { wrapable_ = v; }
  int Indent() const { return indent_; }
  void SetIndent(int v);
  // Places the buttons again.
  void ArrangeButtons();

protected:
  void Notification(TComponent* component, TOperation operation) override;
  AnsiString DescribeValue() const override;

private:
  // Gives a button access to buttons_, which has no public method to add or remove an entry.
  friend class TToolButton;
  // The order here is the order on the bar. These are plain pointers, so a button has to leave the
  // list before it is destroyed.
  std::vector<TToolButton*> buttons_;
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
  bool flat_ = false;
  TCustomImageList* images_ = nullptr;
  bool showCaptions_ = false;
  bool list_ = false;
  bool wrapable_ = true;
  int indent_ = 0;
};

// ---------------------------------------------------------------- tree view

class TTreeNodes;
class TCustomTreeView;

// A node is linked both ways: parent_ points up and children_ points down, while owner_ leads to
// the node list and through it to the view. A top-level node has no parent and stands in
// TTreeNodes::roots_ instead.
class TTreeNode : public TPersistent {
  XKV_CLASS(TTreeNode, TPersistent)
public:
  // `parent` is nil at the top level. There is no argument for the place among the siblings;
  // InsertNode takes one, so nodes should be made through TTreeNodes.
  TTreeNode(TTreeNodes* owner, TTreeNode* parent);
  ~TTreeNode() override;

  TTreeNodes* Owner() const { return owner_; }
  TCustomTreeView* TreeView() const;
  TTreeNode* Parent() const { return parent_; }
  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& v);
  // Stored as given. The node does not know the type and so cannot free the object; that is left
  // to the code that set it.
  void* Data() const { return data_; }
  void SetData(void* v) { data_ = v; }
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer v) { imageIndex_ = v; }
  Integer SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(Integer v) { selectedIndex_ = v; }
  Integer StateIndex() const { return stateIndex_; }
  void SetStateIndex(Integer v) { stateIndex_ = v; }

  // Direct children, whereas TTreeNodes::Count covers the whole tree.
  int Count() const { return static_cast<int>(children_.size()); }
  TTreeNode* Item(int index) const;
  bool HasChildren() const { return !children_.empty(); }
  int Index() const;
  int Level() const;
  int AbsoluteIndex() const;
  // nil for a node without children, so a loop over them can start here without a check.
  TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // Depth first.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  bool IsVisible() const;
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;

  // Expanding asks OnExpanding first, then fires OnExpanded (collapsing likewise).
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool v);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  void MakeVisible();
  bool Selected() const;
  void SetSelected(bool v);
  // The tree keeps one selected node and no separate focus, so both questions have the same
  // answer.
  bool Focused() const { return Selected(); }
  // Frees the node with its children.
  void Delete();
  void DeleteChildren();

private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  TTreeNodes* owner_;
  TTreeNode* parent_;
  AnsiString text_;
  void* data_ = nullptr;
  Integer imageIndex_ = -1;
  Integer selectedIndex_ = -1;
  Integer stateIndex_ = -1;
  bool expanded_ = false;
  // In sibling order. Though these are plain pointers, the children share the node's life:
  // deleting it frees them too.
  std::vector<TTreeNode*> children_;
};

// Holds the top-level nodes; deeper ones hang from their parents. The Add and Insert methods
// differ in how they name a place in the tree, which InsertNode takes as a parent and an index
// among its children.
class TTreeNodes : public TPersistent {
  XKV_CLASS(TTreeNodes, TPersistent)
public:
  explicit TTreeNodes(TCustomTreeView* owner);
  ~TTreeNodes() override;

  TCustomTreeView* Owner() const { return owner_; }
  // Every node, depth first.
  int Count() const;
  TTreeNode* Item(int index) const;
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
  // A node after the last sibling of `sibling` (nil: at the top level).
  TTreeNode* Add(TTreeNode* sibling, const AnsiString& text);
  TTreeNode* AddFirst(TTreeNode* sibling, const AnsiString& text);
  TTreeNode* AddObject(TTreeNode* sibling, const AnsiString& text, void* data);
  // A node after the last child of `parent` (nil: at the top level).
  TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text);
  TTreeNode* AddChildFirst(TTreeNode* parent, const AnsiString& text);
  TTreeNode* AddChildObject(TTreeNode* parent, const AnsiString& text, void* data);
  // A node before `sibling`.
  TTreeNode* Insert(TTreeNode* sibling, const AnsiString& text);
  void Delete(TTreeNode* node);
  void Clear();
  // Calls may be nested, since this is a counter and not a flag. Each one needs its own EndUpdate,
  // on error paths as well.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // The node at a path of texts separated by "/" (letter case ignored), or nil.
  TTreeNode* FindPath(const AnsiString& path) const;
  // This is the live list and not a copy, so adding, deleting or sorting top-level nodes changes
  // it under a loop that is running over it.
  const std::vector<TTreeNode*>& Roots() const { return roots_; }

private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* InsertNode(TTreeNode* parent, int index, const AnsiString& text, void* data);
  // Returns the list itself, so inserting or erasing through it changes the tree. Treating roots_
  // as the children of nil lets the same code serve the top level and deeper ones.
  std::vector<TTreeNode*>& SiblingsOf(TTreeNode* parent) { return parent ? parent->children_ : roots_; }
  void Changed();
  TCustomTreeView* owner_;
  std::vector<TTreeNode*> roots_;
  // The number of BeginUpdate calls still open; above 0 a batch of changes is in progress.
  int updateCount_ = 0;
};

using TTVChangedEvent = TEvent<TObject*, TTreeNode*>;
using TTVChangingEvent = TEvent<TObject*, TTreeNode*, bool&>;
using TTVExpandingEvent = TEvent<TObject*, TTreeNode*, bool&>;
using TTVExpandedEvent = TEvent<TObject*, TTreeNode*>;
using TTVCompareEvent = TEvent<TObject*, TTreeNode*, TTreeNode*, int, int&>;
enum TSortType { stNone, stData, stText, stBoth };

// A tree view: selecting a node (by the user or in code) asks OnChanging and fires OnChange.
class TCustomTreeView : public TWinControl {
  XKV_CLASS(TCustomTreeView, TWinControl)
public:
  explicit TCustomTreeView(TComponent* owner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() const { return items_.get(); }
  TTreeNode* Selected() const { return selected_; }
  void SetSelected(TTreeNode* node);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v) { hideSelection_ = v; }
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool v) { rowSelect_ = v; }
  bool ShowLines() const { return showLines_; }
  void SetShowLines(bool v) { showLines_ = v; }
  bool ShowRoot() const { return showRoot_; }
  void SetShowRoot(bool v) { showRoot_ = v; }
  bool ShowButtons() const { return showButtons_; }
  void SetShowButtons(bool v) { showButtons_ = v; }
  bool AutoExpand() const { return autoExpand_; }
  void SetAutoExpand(bool v) { autoExpand_ = v; }
  int Indent() const { return indent_; }
  void SetIndent(int v) { indent_ = v; }
  TSortType SortType() const { return sortType_; }
  void SetSortType(TSortType v);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* v);
  TCanvas* Canvas() const { return canvas_; }
  // Sorts every level (by OnCompare when assigned, else by text).
  void AlphaSort();
  void FullExpand();
  void FullCollapse();
  // The visible node at a client point, or nil.
  TTreeNode* GetNodeAt(int x, int y) const;
  int RowHeight() const;
  // The rectangle of a visible node's row.
  TRect NodeRect(const TTreeNode* node) const;

  bool FocusOnClick() const override { return true; }
  intptr_t WantedKeys() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  // By a path of node texts separated by "/"; the parents are expanded first.
  bool ChooseItem(const AnsiString& item) override;

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVExpandingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVExpandedEvent OnDeletion;
  // A handler gives its answer through the int&, as the event has no return value; the plain int
  // before it is input.
  TTVCompareEvent OnCompare;

protected:
  virtual bool CanChange(TTreeNode* node);
  virtual void Change(TTreeNode* node);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void SystemKeyDown(Word key, TShiftState shift) override;
  void Paint() override;
  AnsiString DescribeValue() const override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TTreeNode;
  friend class TTreeNodes;
  void NodeDeleting(TTreeNode* node);
  // Works on one list of siblings, passed by reference, so the same code can reorder roots_ or a
  // node's children_ in place.
  void SortLevel(std::vector<TTreeNode*>& nodes);
  std::unique_ptr<TTreeNodes> items_;
  // The node belongs to items_, not to this pointer, so it has to move on or become nil before
  // that node, or a branch holding it, is freed.
  TTreeNode* selected_ = nullptr;
  bool readOnly_ = false;
  bool hideSelection_ = true;
  bool rowSelect_ = false;
  bool showLines_ = true;
  bool showRoot_ = true;
  bool showButtons_ = true;
  bool autoExpand_ = false;
  int indent_ = 19;
  TSortType sortType_ = stNone;
  TCustomImageList* images_ = nullptr;
  TCanvas* canvas_;
};

// Adds a class that can be created by its own name; the behaviour is that of TCustomTreeView.
class TTreeView : public TCustomTreeView {
  XKV_CLASS(TTreeView, TCustomTreeView)
public:
  explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};

// ---------------------------------------------------------------- list view

class TCustomListView;
class TListItems;

// Describes a heading with its width and alignment. The texts below it are not kept here: they
// belong to the items, as Caption and SubItems.
class TListColumn : public TCollectionItem {
  XKV_CLASS(TListColumn, TCollectionItem)
public:
  explicit TListColumn(TCollection* collection);
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v);
  int Width() const { return width_; }
  void SetWidth(int v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int v) { minWidth_ = v; }
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int v) { maxWidth_ = v; }
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer v) { imageIndex_ = v; }
  void Assign(TPersistent* source) override;

private:
  AnsiString caption_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = false;
  int minWidth_ = 0;
  int maxWidth_ = 0;
  Integer imageIndex_ = -1;
};

// As with the status panels, Add and Items cast without a check, so the collection must hold
// TListColumn items only.
class TListColumns : public TCollection {
  XKV_CLASS(TListColumns, TCollection)
public:
  explicit TListColumns(TCustomListView* listView);
  TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }
  TCustomListView* Owner() const { return listView_; }

protected:
  void Update(TCollectionItem* item) override;

private:
  TCustomListView* listView_;
};

// One row of the list. Selection, focus and check mark are flags on the item itself, so the view
// stores no pointer to a selected or focused item that could go stale when a row is deleted.
class TListItem : public TPersistent {
  XKV_CLASS(TListItem, TPersistent)
public:
  explicit TListItem(TListItems* owner);
  ~TListItem() override;

  TListItems* Owner() const { return owner_; }
  TCustomListView* ListView() const;
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v);
  TStrings* SubItems() const { return subItems_.get(); }
  void SetSubItems(TStrings* v) { subItems_->Assign(v); }
  void* Data() const { return data_; }
  void SetData(void* v) { data_ = v; }
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer v) { imageIndex_ = v; }
  Integer StateIndex() const { return stateIndex_; }
  void SetStateIndex(Integer v) { stateIndex_ = v; }
  bool Selected() const { return selected_; }
  void SetSelected(bool v);
  bool Focused() const { return focused_; }
  void SetFocused(bool v);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  int Index() const;
  void Delete();

private:
  friend class TCustomListView;
  friend class TListItems;
  TListItems* owner_;
  AnsiString caption_;
  std::unique_ptr<TStringList> subItems_;
  void* data_ = nullptr;
  Integer imageIndex_ = -1;
  Integer stateIndex_ = -1;
  // The view and the item list are friends and can write this directly, but a change that handlers
  // should hear of has to go through ChangeSelection.
  bool selected_ = false;
  bool focused_ = false;
  bool checked_ = false;
};

// Holds the rows in order. An item's index is its place in items_, so inserting, deleting or
// sorting can change the indexes of other rows; code that works across such calls should hold on
// to the item pointers instead.
class TListItems : public TPersistent {
  XKV_CLASS(TListItems, TPersistent)
public:
  explicit TListItems(TCustomListView* owner);
  ~TListItems() override;

  TCustomListView* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TListItem* Item(int index) const;
  // Since Items() returns a pointer, this form needs a dereference first, as in
  // (*view->Items())[0].
  TListItem* operator[](int index) const { return Item(index); }
  TListItem* Add();
  TListItem* Insert(int index);
  void Delete(int index);
  void Clear();
  int IndexOf(const TListItem* item) const;
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  void Assign(TPersistent* source) override;

private:
  friend class TCustomListView;
  friend class TListItem;
  TCustomListView* owner_;
  std::vector<TListItem*> items_;
  int updateCount_ = 0;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
// Passed with OnChange and OnChanging. A handler interested in one kind of change should test this
// first, as the same events serve the others.
enum TItemChange { ctText, ctImage, ctState };
using TLVChangeEvent = TEvent<TObject*, TListItem*, TItemChange>;
using TLVChangingEvent = TEvent<TObject*, TListItem*, TItemChange, bool&>;
using TLVSelectItemEvent = TEvent<TObject*, TListItem*, bool>;
using TLVColumnClickEvent = TEvent<TObject*, TListColumn*>;
using TLVCompareEvent = TEvent<TObject*, TListItem*, TListItem*, int, int&>;
using TLVDeletedEvent = TEvent<TObject*, TListItem*>;
using TLVListCompare = std::function<int(TListItem*, TListItem*)>;

// A list view: items with sub-items under columns. Selection changes (by the user or in code) ask
// OnChanging and fire OnChange and OnSelectItem, as the platform's notifications do.
class TCustomListView : public TWinControl {
  XKV_CLASS(TCustomListView, TWinControl)
public:
  explicit TCustomListView(TComponent* owner);
  ~TCustomListView() override;
  void BeforeDestruction() override;

  TListItems* Items() const { return items_.get(); }
  void SetItems(TListItems* v) { items_->Assign(v); }
  TListColumns* Columns() const { return columns_.get(); }
  void SetColumns(TListColumns* v) { columns_->Assign(v); }
  TListColumn* Column(int index) const { return columns_->Items(index); }
  TViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle v);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v) { multiSelect_ = v; }
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool v) { rowSelect_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool ShowColumnHeaders() const { return showColumnHeaders_; }
  void SetShowColumnHeaders(bool v);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v) { hideSelection_ = v; }
  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool v) { checkboxes_ = v; }
  bool GridLines() const { return gridLines_; }
  void SetGridLines(bool v) { gridLines_ = v; }
  bool ColumnClick() const { return columnClick_; }
  void SetColumnClick(bool v) { columnClick_ = v; }
  TSortType SortType() const { return sortType_; }
  void SetSortType(TSortType v);
  TCustomImageList* SmallImages() const { return smallImages_; }
  void SetSmallImages(TCustomImageList* v);
  TCanvas* Canvas() const { return canvas_; }

  // The first selected item, or nil; setting selects it (nil deselects all).
  TListItem* Selected() const;
  void SetSelected(TListItem* item);
  int SelCount() const;
  int ItemIndex() const;
  void SetItemIndex(int v);
  TListItem* ItemFocused() const;
  void SetItemFocused(TListItem* item);
  void ClearSelection();
  void SelectAll();
  void Clear() { items_->Clear(); }
  TListItem* FindCaption(int startIndex, const AnsiString& value, bool partial, bool inclusive, bool wrap) const;
  // Sorts by OnCompare when assigned, else by caption; false when sorting is impossible.
  bool AlphaSort();
  // Sorts by `compare` (nil: as AlphaSort).
  bool CustomSort(const TLVListCompare& compare);

  // Geometry of the report rows: the header row, then one row per item.
  int HeaderHeight() const;
  int RowHeight() const;
  TRect ItemRect(int index) const;
  TListItem* GetItemAt(int x, int y) const;
  int ColumnAt(int x) const;

  bool FocusOnClick() const override { return true; }
  // Typed characters are wanted along with the arrow keys, since SystemChar handles them.
  intptr_t WantedKeys() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  // An item by caption as a click on it; "column:Caption" clicks that column's header.
  bool ChooseItem(const AnsiString& item) override;

  TLVChangeEvent OnChange;
  TLVChangingEvent OnChanging;
  // The bool tells whether the item was selected or deselected, so a handler that wants new
  // selections alone must test it.
  TLVSelectItemEvent OnSelectItem;
  TLVColumnClickEvent OnColumnClick;
  TLVCompareEvent OnCompare;
  TLVDeletedEvent OnDeletion;
  TLVDeletedEvent OnInsert;

protected:
  // This and the next three methods are the overridable counterparts of OnChanging, OnChange,
  // OnSelectItem and OnColumnClick. An override should call the base method if the event is to
  // keep working.
  virtual bool CanChange(TListItem* item, TItemChange change);
  virtual void Change(TListItem* item, TItemChange change);
  virtual void DoSelectItem(TListItem* item, bool selected);
  virtual void ColClick(TListColumn* column);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void SystemKeyDown(Word key, TShiftState shift) override;
  void SystemChar(char ch) override;
  void Paint() override;
  AnsiString DescribeValue() const override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TListItem;
  friend class TListItems;
  // Changes an item's selection with the notifications; false when OnChanging refused.
  bool ChangeSelection(TListItem* item, bool selected);
  void SelectOnly(TListItem* item);
  void ItemCaptionChanged(TListItem* item);
  // Members are destroyed in reverse order, so columns_ goes before items_. Code that can run
  // while the items are being destroyed must not count on the columns.
  std::unique_ptr<TListItems> items_;
  std::unique_ptr<TListColumns> columns_;
  TViewStyle viewStyle_ = vsIcon;
  bool multiSelect_ = false;
  bool rowSelect_ = false;
  bool readOnly_ = false;
  bool showColumnHeaders_ = true;
  bool hideSelection_ = true;
  bool checkboxes_ = false;
  bool gridLines_ = false;
  bool columnClick_ = true;
  TSortType sortType_ = stNone;
  // A plain pointer to a list that is not owned; Notification is the place to hear that it is
  // being destroyed.
  TCustomImageList* smallImages_ = nullptr;
  TCanvas* canvas_;
};

class TListView : public TCustomListView {
  XKV_CLASS(TListView, TCustomListView)
public:
  explicit TListView(TComponent* owner) : TCustomListView(owner) {}
};

}  // namespace xkv
