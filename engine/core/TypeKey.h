#pragma once
// A key per C++ type, compared as an address: no names hashed or compared. The
// engine is linked statically, so each type has one key in the program.

namespace eng {

template <class T>
struct TypeKeyOf {
    static constexpr char key = 0;
};

template <class T>
constexpr const void* typeKey() {
    return &TypeKeyOf<T>::key;
}

}  // namespace eng
