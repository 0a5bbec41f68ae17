// Common controls: tree nodes and tree views.
#include "platform/ui/ComCtrls.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrlsNames.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace xkv {

using namespace comctrls;

// Implements a tree control that draws itself over nodes held in nested vectors: each node owns
// its children, and the node list owns the roots. SiblingsOf gives the vector that holds a node,
// and insertion, deletion, sorting and stepping between nodes work on it. Rows are not stored;
// painting, hit testing and the End key walk GetNextVisible from the first node, so a row number
// is a count of steps. The view keeps one selected node, and SetSelected asks OnChanging before
// moving it. Nodes must be removed through TTreeNodes::Delete, which clears a selection inside the
// doomed branch before its memory goes.
XKV_DEFINE_CLASS(TTreeNode, TPersistent)
XKV_DEFINE_CLASS(TTreeNodes, TPersistent)
XKV_DEFINE_CLASS(TCustomTreeView, TWinControl)
XKV_DEFINE_CLASS(TTreeView, TCustomTreeView,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly)
                     .Property("HideSelection", &TCustomTreeView::HideSelection, &TCustomTreeView::SetHideSelection)
                     .Property("RowSelect", &TCustomTreeView::RowSelect, &TCustomTreeView::SetRowSelect)
                     .Property("ShowLines", &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines)
                     .Property("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot)
                     .Property("ShowButtons", &TCustomTreeView::ShowButtons, &TCustomTreeView::SetShowButtons)
                     .Property("AutoExpand", &TCustomTreeView::AutoExpand, &TCustomTreeView::SetAutoExpand)
                     .Property("Indent", &TCustomTreeView::Indent, &TCustomTreeView::SetIndent)
                     .Property("SortType", &TCustomTreeView::SortType, &TCustomTreeView::SetSortType, kSortTypes,
                               "TSortType")
                     .Property("Images", &TCustomTreeView::Images, &TCustomTreeView::SetImages)
                     .Event("OnChange", &TCustomTreeView::OnChange)
                     .Event("OnChanging", &TCustomTreeView::OnChanging)
                     .Event("OnExpanding", &TCustomTreeView::OnExpanding)
                     .Event("OnExpanded", &TCustomTreeView::OnExpanded)
                     .Event("OnCollapsing", &TCustomTreeView::OnCollapsing)
                     .Event("OnCollapsed", &TCustomTreeView::OnCollapsed)
                     .Event("OnDeletion", &TCustomTreeView::OnDeletion)
                     .Event("OnCompare", &TCustomTreeView::OnCompare))
// ---------------------------------------------------------------- tree nodes

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}

// Frees the whole branch through the children's own destructors. It does not unlink the node from
// its siblings, so TTreeNodes::Delete does that first.
TTreeNode::~TTreeNode() {
  for (TTreeNode* c : children_) c->Free();
}

TCustomTreeView* TTreeNode::TreeView() const { return owner_->Owner(); }

void TTreeNode::SetText(const AnsiString& v) {
  if (text_ == v) return;
  text_ = v;
  TCustomTreeView* tree = TreeView();
  // Only the vector holding this node is sorted, as other levels do not depend on its text. The
  // node's Index may change here.
  if (tree->SortType() == stText || tree->SortType() == stBoth) tree->SortLevel(owner_->SiblingsOf(parent_));
  tree->Invalidate();
}

TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return children_[index];
}

// Position among the siblings, not in the whole tree. It is searched for on each call, so it stays
// right after sorting.
int TTreeNode::Index() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// Counts ancestors, so a root has level 0.
int TTreeNode::Level() const {
  int level = 0;
  for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

// Position in the GetNext order, with nodes inside collapsed branches counted too. It walks from
// the first node, so it gets slower further down the tree.
int TTreeNode::AbsoluteIndex() const {
  int index = 0;
  for (TTreeNode* n = owner_->GetFirstNode(); n; n = n->GetNext(), ++index)
    if (n == this) return index;
  return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  int i = Index();
  return i + 1 < static_cast<int>(siblings.size()) ? siblings[i + 1] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  int i = Index();
  return i > 0 ? owner_->SiblingsOf(parent_)[i - 1] : nullptr;
}

// Walks parents before children: first child, else the next sibling of the node or of its nearest
// ancestor that has one. In A{B{C}, D}, C has no next sibling but B does, so D follows C, and
// after D comes null.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* next = n->GetNextSibling()) return next;
  return nullptr;
}

// The reverse of GetNext: goes to the previous sibling and down its last children to the deepest
// one. A first child goes back to its parent, and the first root gives null.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* prev = GetPrevSibling();
  if (!prev) return parent_;
  while (prev->HasChildren()) prev = prev->children_.back();
  return prev;
}

// Visible means that all ancestors are expanded; whether the row fits into the client area plays
// no part.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* p = parent_; p; p = p->parent_)
    if (!p->expanded_) return false;
  return true;
}

// Like GetNext, but does not enter a collapsed node. Start from a visible node, since from a
// hidden one it can return a hidden sibling.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (expanded_ && !children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* next = n->GetNextSibling()) return next;
  return nullptr;
}

// Like GetPrev, but goes down only through expanded nodes, so it stops at the last row shown above
// this one.
TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* prev = GetPrevSibling();
  if (!prev) return parent_;
  while (prev->expanded_ && prev->HasChildren()) prev = prev->children_.back();
  return prev;
}

void TTreeNode::SetExpanded(bool v) {
  if (v) Expand(false);
  else Collapse(false);
}

void TTreeNode::Expand(bool recurse) {
  TCustomTreeView* tree = TreeView();
  // The child test comes before OnExpanding, so a node without children raises no event and cannot
  // be filled from that handler.
  if (!expanded_ && HasChildren()) {
    bool allow = true;
    if (tree->OnExpanding) tree->OnExpanding(tree, this, allow);
    if (allow) {
      expanded_ = true;
      if (tree->OnExpanded) tree->OnExpanded(tree, this);
      tree->Invalidate();
    }
  }
  // The recursion goes on even if this node was already open or OnExpanding refused it, so the
  // branch below may be open under a closed node.
  if (recurse)
    for (TTreeNode* c : children_) c->Expand(true);
}

// Collapsing a node that holds the selection selects the node itself.
void TTreeNode::Collapse(bool recurse) {
  TCustomTreeView* tree = TreeView();
  // Children are collapsed first and regardless of this node's own state, so inner nodes close
  // even when this one is already closed or refuses.
  if (recurse)
    for (TTreeNode* c : children_) c->Collapse(true);
  if (!expanded_) return;
  bool allow = true;
  if (tree->OnCollapsing) tree->OnCollapsing(tree, this, allow);
  if (!allow) return;
  expanded_ = false;
  // Climbs from the selected node; reaching a direct child of this node proves that the selection
  // lies inside the branch. If the node itself or something outside is selected, the loop ends
  // without a change.
  for (TTreeNode* s = tree->Selected(); s; s = s->parent_)
    if (s->parent_ == this) {
      // SetSelected expands only the ancestors of the node it selects, so this node stays
      // collapsed.
      tree->SetSelected(this);
      break;
    }
  if (tree->OnCollapsed) tree->OnCollapsed(tree, this);
  tree->Invalidate();
}

// Opens the ancestors from the nearest up to the root and leaves the node itself as it is. Each
// one asks OnExpanding, so a handler can keep a branch shut.
void TTreeNode::MakeVisible() {
  for (TTreeNode* p = parent_; p; p = p->parent_) p->Expand(false);
}

bool TTreeNode::Selected() const { return TreeView()->Selected() == this; }

void TTreeNode::SetSelected(bool v) {
  // Deselecting acts only when this node holds the selection, so it cannot drop another node's.
  if (v) TreeView()->SetSelected(this);
  else if (Selected()) TreeView()->SetSelected(nullptr);
}

void TTreeNode::Delete() { owner_->Delete(this); }

// Each Delete erases the node from children_, which is what ends the loop. Taking the last child
// avoids shifting the others.
void TTreeNode::DeleteChildren() {
  while (!children_.empty()) owner_->Delete(children_.back());
}

// ---------------------------------------------------------------- tree nodes list

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : owner_(owner) {}

TTreeNodes::~TTreeNodes() {
  for (TTreeNode* n : roots_) n->Free();
}

// Walks the whole tree on each call, as does Item, so a loop over indexes costs far more than
// following GetNext.
int TTreeNodes::Count() const {
  int count = 0;
  for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) ++count;
  return count;
}

// Numbers the nodes in GetNext order across all levels. A negative or too large index matches no
// node and ends in the exception.
TTreeNode* TTreeNodes::Item(int index) const {
  int i = 0;
  for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext(), ++i)
    if (i == index) return n;
  throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

// The add and insert methods all end here. A null parent means the root level, and an index out of
// range is clamped to the nearest end.
TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, int index, const AnsiString& text, void* data) {
  auto* node = new TTreeNode(this, parent);
  // Text goes straight to the field before the node is linked, so SetText does not sort, and the
  // comparison below already sees the final text.
  node->text_ = text;
  node->data_ = data;
  auto& siblings = SiblingsOf(parent);
  siblings.insert(siblings.begin() + std::clamp(index, 0, static_cast<int>(siblings.size())), node);
  // In the text modes the sort overrides the requested index, which then matters only among nodes
  // that compare equal.
  if (owner_->SortType() == stText || owner_->SortType() == stBoth) owner_->SortLevel(siblings);
  Changed();
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& text) { return AddObject(sibling, text, nullptr); }

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const AnsiString& text) {
  return InsertNode(sibling ? sibling->parent_ : nullptr, 0, text, nullptr);
}

// The sibling only names the level: the new node goes to the end of it, not next to the sibling.
// Null means the root level.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const AnsiString& text, void* data) {
  TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
  return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), text, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& text) {
  return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const AnsiString& text) {
  return InsertNode(parent, 0, text, nullptr);
}

// Here the node passed in becomes the parent, whereas AddObject places the new node beside it.
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const AnsiString& text, void* data) {
  return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), text, data);
}

// Takes over the sibling's index and so pushes it down by one. Without a sibling the node is
// appended to the roots.
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const AnsiString& text) {
  if (!sibling) return Add(nullptr, text);
  return InsertNode(sibling->parent_, sibling->Index(), text, nullptr);
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (!node) return;
  // Must run while the branch is still linked, since it follows parent and child pointers and
  // hands the nodes to OnDeletion.
  owner_->NodeDeleting(node);
  auto& siblings = SiblingsOf(node->parent_);
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  node->Free();
  Changed();
}

void TTreeNodes::Clear() {
  // Holds back the repaint of each single deletion, so the view is invalidated once in EndUpdate,
  // unless an outer update is still open.
  BeginUpdate();
  while (!roots_.empty()) Delete(roots_.back());
  EndUpdate();
}

void TTreeNodes::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TTreeNodes::Changed() {
  if (updateCount_ == 0) owner_->Invalidate();
}

// Follows a path such as "A/b" one level at a time: part "A" among the roots, then "b" among its
// children. Each level takes its first match and never goes back to try another, so with two roots
// named "A" only the first is searched. A slash inside a node's text cannot be matched.
TTreeNode* TTreeNodes::FindPath(const AnsiString& path) const {
  const std::vector<TTreeNode*>* level = &roots_;
  TTreeNode* found = nullptr;
  size_t start = 0;
  // The test allows start to equal the length, so an empty path or a trailing slash still yields
  // one empty part, which only a node with empty text matches.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    AnsiString part = path.substr(start, slash == AnsiString::npos ? AnsiString::npos : slash - start);
    auto it = std::find_if(level->begin(), level->end(), [&](TTreeNode* n) { return n->Text() == part; });
    // Case is ignored only when no node on this level matches exactly.
    if (it == level->end())
      it = std::find_if(level->begin(), level->end(), [&](TTreeNode* n) { return AnsiSameText(n->Text(), part); });
    if (it == level->end()) return nullptr;
    found = *it;
    level = &found->children_;
    if (slash == AnsiString::npos) break;
    start = slash + 1;
  }
  return found;
}

// ---------------------------------------------------------------- tree view

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TTreeNodes>(this)), canvas_(new TCanvas) {
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
  SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks});
}

TCustomTreeView::~TCustomTreeView() {
  // The nodes reach the view through their list, so they are freed while the view still exists.
  items_.reset();
  canvas_->Free();
}

// The node is null when the selection is being cleared, so handlers of OnChanging, and of OnChange
// later, must expect that.
bool TCustomTreeView::CanChange(TTreeNode* node) {
  bool allow = true;
  if (OnChanging) OnChanging(this, node, allow);
  return allow;
}

void TCustomTreeView::Change(TTreeNode* node) {
  if (OnChange) OnChange(this, node);
}

// Selecting the current node again raises no events. Otherwise OnChange comes last, when the new
// selection is stored and its ancestors have been asked to expand.
void TCustomTreeView::SetSelected(TTreeNode* node) {
  if (node == selected_ || !CanChange(node)) return;
  selected_ = node;
  if (node) node->MakeVisible();
  Invalidate();
  Change(node);
}

void TCustomTreeView::NodeDeleting(TTreeNode* node) {
  // Children are reported before their parent, so deleting A{B, C} raises OnDeletion for B, C and
  // then A.
  for (TTreeNode* c : node->children_) NodeDeleting(c);
  // Drops the selection if it is this node or lies below it, so selected_ never outlives its node.
  // This happens without OnChanging or OnChange.
  for (TTreeNode* s = selected_; s; s = s->parent_)
    if (s == node) {
      selected_ = nullptr;
      break;
    }
  if (!HasState(csDestroying) && OnDeletion) OnDeletion(this, node);
}

void TCustomTreeView::SetSortType(TSortType v) {
  sortType_ = v;
  if (v == stText || v == stBoth) AlphaSort();
}

void TCustomTreeView::SetImages(TCustomImageList* v) {
  images_ = v;
  // Requests notice of the image list's destruction, on which Notification clears images_.
  if (v) v->FreeNotification(this);
}

void TCustomTreeView::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

// Reorders one sibling vector in place and does not go into children. The sort is stable, and
// OnCompare, when set, replaces the text comparison entirely.
void TCustomTreeView::SortLevel(std::vector<TTreeNode*>& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(), [this](TTreeNode* a, TTreeNode* b) {
    int result = 0;
    if (OnCompare) OnCompare(this, a, b, 0, result);
    else result = AnsiCompareStr(a->Text(), b->Text());
    return result < 0;
  });
}

void TCustomTreeView::AlphaSort() {
  // Held in a std::function because the lambda has to call itself for each child level.
  std::function<void(std::vector<TTreeNode*>&)> sortAll = [&](std::vector<TTreeNode*>& nodes) {
    SortLevel(nodes);
    for (TTreeNode* n : nodes) sortAll(n->children_);
  };
  sortAll(items_->roots_);
  Invalidate();
}

void TCustomTreeView::FullExpand() {
  for (TTreeNode* n : items_->Roots()) n->Expand(true);
}

// Closes inner nodes as well, so opening a root later shows only its direct children.
void TCustomTreeView::FullCollapse() {
  for (TTreeNode* n : items_->Roots()) n->Collapse(true);
}

int TCustomTreeView::RowHeight() const { return TextHeightOf(*Font()) + 4; }

// Counts visible rows until the node is met. With rows of 17 and an indent of 19, a level 2 node
// in row 3 with showRoot_ on starts at left 57 and spans 51 to 68. A node inside a collapsed
// branch is never met and gives an empty rectangle.
TRect TCustomTreeView::NodeRect(const TTreeNode* node) const {
  int row = 0;
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible(), ++row)
    if (n == node) {
      int left = (node->Level() + (showRoot_ ? 1 : 0)) * indent_;
      // The width stays at least 1 even when the indent reaches past the client area.
      return {left, row * RowHeight(), std::max(ClientWidth(), left + 1), (row + 1) * RowHeight()};
    }
  return {};
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const {
  // Negative values must stop here, because the division rounds toward zero and would turn y -5
  // into row 0.
  if (x < 0 || y < 0) return nullptr;
  // With rows of 17, y 40 is row 2, so the loop below steps past two nodes and returns the third.
  int row = y / RowHeight();
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible())
    if (row-- == 0) return n;
  return nullptr;
}

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (TTreeNode* node = GetNodeAt(x, y)) {
      // The button takes up one indent just left of the text: for left 57 and indent 19 it covers
      // x 38 to 56. With showRoot_ off, a root's range lies below zero, so no click can toggle it.
      int buttonLeft = NodeRect(node).Left - indent_;
      if (showButtons_ && node->HasChildren() && x >= buttonLeft && x < buttonLeft + indent_)
        node->SetExpanded(!node->Expanded());
      else
        SetSelected(node);
    }
  }
  inherited::MouseDown(button, shift, x, y);
}

void TCustomTreeView::SystemKeyDown(Word key, TShiftState) {
  TTreeNode* s = selected_;
  TTreeNode* target = nullptr;
  switch (key) {
    // With nothing selected, up and down both go to the first node.
    case VK_UP: target = s ? s->GetPrevVisible() : items_->GetFirstNode(); break;
    case VK_DOWN: target = s ? s->GetNextVisible() : items_->GetFirstNode(); break;
    case VK_HOME: target = items_->GetFirstNode(); break;
    case VK_END:
      // Keeps the latest node of the walk, which is the last visible row.
      for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible()) target = n;
      break;
    case VK_LEFT:
      // Left closes an open node first and moves to the parent only on the next press. Right
      // mirrors this by opening first and then entering the first child.
      if (s && s->Expanded()) s->Collapse(false);
      else if (s) target = s->Parent();
      break;
    case VK_RIGHT:
      if (s && !s->Expanded() && s->HasChildren()) s->Expand(false);
      else if (s) target = s->GetFirstChild();
      break;
    case VK_ADD: if (s) s->Expand(false); break;
    case VK_SUBTRACT: if (s) s->Collapse(false); break;
    default: break;
  }
  // Null means there is nowhere to go, as for up on the first row, and the selection stays.
  if (target) SetSelected(target);
}

bool TCustomTreeView::ChooseItem(const AnsiString& item) {
  TTreeNode* node = items_->FindPath(item);
  if (!node) return false;
  // Has to come before NodeRect, which finds only nodes whose ancestors are all expanded.
  node->MakeVisible();
  TRect r = NodeRect(node);
  // Two pixels into the text area is to the right of the button, so the click selects the node and
  // does not toggle it.
  MouseClick(this, r.Left + 2, r.Top + r.Height() / 2);
  return true;
}

void TCustomTreeView::Paint() {
  canvas_->ClearOps();
  canvas_->SetFont(Font());
  canvas_->Brush()->SetColor(Color());
  canvas_->FillRect(ClientRect());
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible()) {
    // Each call walks from the first node again, so painting time grows with the square of the
    // visible rows.
    TRect r = NodeRect(n);
    bool selected = n == selected_;
    canvas_->Brush()->SetColor(selected ? clHighlight : Color());
    canvas_->Font()->SetColor(selected ? clHighlightText : Font()->Color());
    canvas_->TextRect(r, r.Left + 2, r.Top + 2, (n->HasChildren() ? (n->Expanded() ? "- " : "+ ") : "") + n->Text());
  }
}

// Gives the whole tree as one line, collapsed branches included. Root A with children B, selected,
// and C, followed by root D, becomes " [A{*B|C}|D]".
AnsiString TCustomTreeView::DescribeValue() const {
  std::function<AnsiString(const std::vector<TTreeNode*>&)> level = [&](const std::vector<TTreeNode*>& nodes) {
    AnsiString s;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (i) s += '|';
      if (nodes[i] == selected_) s += '*';
      s += nodes[i]->Text();
      if (nodes[i]->HasChildren()) {
        s += '{';
        s += level(nodes[i]->children_);
        s += '}';
      }
    }
    return s;
  };
  return " [" + level(items_->Roots()) + "]";
}

}  // namespace xkv
