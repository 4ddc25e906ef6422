// Keeps the support library non-empty before any helper exists.
namespace dks_test { int supportLibraryAnchor() { return 0; } }
