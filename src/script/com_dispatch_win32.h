// Late-bound automation calls by name, shared by the COM backends of both script helpers.
// Windows only. Texts cross as BSTRs of UTF-16.
#pragma once

#include <oaidl.h>

#include <optional>
#include <string>
#include <vector>

namespace corvalin::script {

class ComDispatch;

// An owned VARIANT.
class ComVariant {
 public:
  ComVariant();
  explicit ComVariant(const std::u16string& text);
  explicit ComVariant(bool value);
  explicit ComVariant(int value);
  ComVariant(const ComVariant& other);
  ComVariant& operator=(const ComVariant& other);
  ~ComVariant();

  VARIANT* get() { return &value_; }
  const VARIANT* get() const { return &value_; }

  // Conversions by the automation rules; none for Empty, Null or a value that does not convert.
  std::optional<std::u16string> text() const;
  std::optional<double> number() const;
  std::optional<bool> boolean() const;
  // The object a VT_DISPATCH value holds; an empty dispatch otherwise.
  ComDispatch object() const;

 private:
  VARIANT value_;
};

// A reference to an automation object; empty when creation or a call failed.
class ComDispatch {
 public:
  ComDispatch() = default;
  explicit ComDispatch(IDispatch* adopted) : dispatch_(adopted) {}
  ComDispatch(const ComDispatch& other);
  ComDispatch& operator=(const ComDispatch& other);
  ~ComDispatch();

  // An instance of the class registered under `progId`; empty when that fails.
  static ComDispatch create(const wchar_t* progId);

  explicit operator bool() const { return dispatch_ != nullptr; }

  // Property read (with arguments for indexed properties such as "Item"); none on failure.
  std::optional<ComVariant> get(const wchar_t* name, const std::vector<ComVariant>& args = {}) const;
  bool put(const wchar_t* name, const ComVariant& value) const;
  std::optional<ComVariant> call(const wchar_t* name, const std::vector<ComVariant>& args = {}) const;

 private:
  std::optional<ComVariant> invoke(const wchar_t* name, WORD flags, const std::vector<ComVariant>& args) const;

  IDispatch* dispatch_ = nullptr;
};

}  // namespace corvalin::script
