/*
 * Links nodes into a parent's chain of children and walks that chain by index. Construction and
 * destruction both go through SetParent, so links, child count and cursor change together in one
 * place.
 */
#include "phx/core/base/tree_node.h"

tree_node::tree_node(tree_node* parent) { SetParent(parent); }

tree_node::~tree_node() { SetParent(nullptr); }

void tree_node::SetParent(tree_node* parent) {
  if (parent == parent_) return;
  if (tree_node* old = parent_) {
    if (previous_) previous_->next_ = next_; else old->firstChild_ = next_;
    if (next_) next_->previous_ = previous_; else old->lastChild_ = previous_;
    --old->childCount_;
    // The cursor may stand on the leaving node or have counted it in its index, so it starts again
    // from the first child.
    old->ResetCursor();
    previous_ = next_ = nullptr;
    parent_ = nullptr;
  }
  if (parent) {
    parent_ = parent;
    previous_ = parent->lastChild_;
    next_ = nullptr;
    if (parent->lastChild_) parent->lastChild_->next_ = this; else parent->firstChild_ = this;
    parent->lastChild_ = this;
    ++parent->childCount_;
    parent->ResetCursor();
  }
}

tree_node* tree_node::Child(int index) {
  if (childCount_ == 0 || index < 0 || index >= childCount_) return nullptr;
  if (!cursorNode_) ResetCursor();
  while (cursorIndex_ < index && cursorNode_) {
    cursorNode_ = cursorNode_->next_;
    ++cursorIndex_;
  }
  while (cursorIndex_ > index && cursorNode_) {
    cursorNode_ = cursorNode_->previous_;
    --cursorIndex_;
  }
  return cursorNode_;
}
