// The album program's part of RDocData, read inside the class: its catalog keeps a name of
// its own and writes every change at once, so it adds nothing to the base.
