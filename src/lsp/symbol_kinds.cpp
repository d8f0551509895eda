// The protocol's kinds by the kinds of records.
#include "lsp/symbol_kinds.h"

namespace {

// SymbolKind and CompletionItemKind, as the protocol numbers them.
struct Kinds {
    TagKind kind;
    int symbol;
    int completion;
};
constexpr Kinds protocol_kinds[] = {
    {TagKind::function, 12, 3},        // Function
    {TagKind::prototype, 12, 3},       // Function: a declaration of one
    {TagKind::method, 6, 2},           // Method
    {TagKind::variable, 13, 6},        // Variable
    {TagKind::constant, 14, 21},       // Constant
    {TagKind::structure, 23, 22},      // Struct
    {TagKind::union_type, 23, 22},     // Struct: the protocol has no union
    {TagKind::enumeration, 10, 13},    // Enum
    {TagKind::enumerator, 22, 20},     // EnumMember
    {TagKind::type_name, 26, 25},      // TypeParameter
    {TagKind::member, 8, 5},           // Field
    {TagKind::class_type, 5, 7},       // Class
    {TagKind::interface, 11, 8},       // Interface
    {TagKind::namespace_name, 3, 9},   // Namespace, Module
    {TagKind::module, 2, 9},           // Module
    {TagKind::label, 20, 18},          // Key, Reference
    {TagKind::file, 1, 17},            // File
};

const Kinds* kinds_of(TagKind kind)
{
    for (const Kinds& known : protocol_kinds)
        if (known.kind == kind) return &known;
    return nullptr;
}

}  // namespace

std::optional<int> symbol_kind_of(TagKind kind)
{
    const Kinds* found = kinds_of(kind);
    return found ? std::optional<int>(found->symbol) : std::nullopt;
}

std::optional<int> completion_kind_of(TagKind kind)
{
    const Kinds* found = kinds_of(kind);
    return found ? std::optional<int>(found->completion) : std::nullopt;
}
