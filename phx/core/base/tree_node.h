// tree_node: a node with an ordered list of children, the ground of the album program's
// group tree. A node does not own its children: a class built on it destroys its children
// itself before it leaves its own parent. Child(index) walks from the last child reached,
// like obj_list_base::At. Window thread only.
#pragma once
#include <cstdint>

class tree_node {
 public:
  explicit tree_node(tree_node* parent = nullptr);
  virtual ~tree_node();  // leaves the parent; children are not touched
  tree_node(const tree_node&) = delete;
  tree_node& operator=(const tree_node&) = delete;

  void SetParent(tree_node* parent);
  tree_node* Parent() const { return parent_; }
  tree_node* NextSibling() const { return next_; }
  tree_node* FirstChild() const { return firstChild_; }
  int ChildCount() const { return childCount_; }
  tree_node* Child(int index);

 private:
  void ResetCursor() {
    cursorIndex_ = 0;
    cursorNode_ = firstChild_;
  }

  tree_node* parent_ = nullptr;
  tree_node* previous_ = nullptr;
  tree_node* next_ = nullptr;
  int32_t childCount_ = 0;
  tree_node* firstChild_ = nullptr;
  tree_node* lastChild_ = nullptr;
  int32_t cursorIndex_ = 0;
  tree_node* cursorNode_ = nullptr;
};
