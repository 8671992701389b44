/*
 * Swaps two per-user registry values for the length of a scope. The constructor opens the key,
 * saves both old values and writes the new ones; the destructor puts the old ones back and closes
 * the key. If the key cannot be opened, nothing is changed and the destructor does nothing, so
 * callers check ok() first.
 */
#ifndef FITNESS_UPDATE_WINDOWS_REGION_H_
#define FITNESS_UPDATE_WINDOWS_REGION_H_

#include <windows.h>

#include <string>

// The user's region settings "list separator" and "decimal symbol" (sList
// and sDecimal under HKCU\Control Panel\International), set while the
// object lives and put back after.
class Windows_region {
 public:
  Windows_region(const char* list, const char* decimal) {
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0,
                        nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    // Both saves come before the first set, or the destructor would restore the test's own values.
    save("sList", &list_);
    save("sDecimal", &decimal_);
    set("sList", list);
    set("sDecimal", decimal);
  }
  ~Windows_region() {
    if (key_ == nullptr) return;
    restore("sList", list_);
    restore("sDecimal", decimal_);
    RegCloseKey(key_);
  }
  // A copy would restore the values and close the same key a second time.
  Windows_region(const Windows_region&) = delete;
  Windows_region& operator=(const Windows_region&) = delete;

  bool ok() const { return key_ != nullptr; }

 private:
  struct Saved {
    bool present = false;
    std::string value;
  };
  void save(const char* name, Saved* saved) {
    // Zero-filled because the registry may hand back a string without its terminating NUL.
    char value[64] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    saved->present = RegQueryValueExA(key_, name, nullptr, &type,
                                      reinterpret_cast<BYTE*>(value),
                                      &size) == ERROR_SUCCESS &&
                     type == REG_SZ;
    if (saved->present) saved->value = value;
  }
  void set(const char* name, const std::string& value) {
    // The size of a REG_SZ value counts the terminating NUL, hence the one added.
    RegSetValueExA(key_, name, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  }
  void restore(const char* name, const Saved& saved) {
    if (saved.present) {
      set(name, saved.value);
    } else {
      // A value that was absent is removed again, not left behind as an empty string.
      RegDeleteValueA(key_, name);
    }
  }

  HKEY key_ = nullptr;
  Saved list_;
  Saved decimal_;
};

#endif  // FITNESS_UPDATE_WINDOWS_REGION_H_
