// The album program's part of RDocData, read inside the class: none. Its documents keep
// the titled and modified states the class starts with.
