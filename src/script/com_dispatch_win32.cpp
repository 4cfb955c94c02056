#include "script/com_dispatch_win32.h"

#include <objbase.h>
#include <oleauto.h>

namespace corvalin::script {

ComVariant::ComVariant() { VariantInit(&value_); }

ComVariant::ComVariant(const std::u16string& text) : ComVariant() {
  value_.vt = VT_BSTR;
  value_.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

ComVariant::ComVariant(bool value) : ComVariant() {
  value_.vt = VT_BOOL;
  value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

ComVariant::ComVariant(int value) : ComVariant() {
  value_.vt = VT_I4;
  value_.lVal = value;
}

ComVariant::ComVariant(const ComVariant& other) : ComVariant() {
  VariantCopy(&value_, const_cast<VARIANT*>(&other.value_));
}

ComVariant& ComVariant::operator=(const ComVariant& other) {
  if (this != &other) VariantCopy(&value_, const_cast<VARIANT*>(&other.value_));
  return *this;
}

ComVariant::~ComVariant() { VariantClear(&value_); }

namespace {

// Converts with the invariant locale, so numbers read the same on every machine.
std::optional<ComVariant> converted(const VARIANT& from, VARTYPE type) {
  if (from.vt == VT_EMPTY || from.vt == VT_NULL) return std::nullopt;
  ComVariant to;
  if (FAILED(VariantChangeTypeEx(to.get(), const_cast<VARIANT*>(&from), LOCALE_INVARIANT, VARIANT_ALPHABOOL, type)))
    return std::nullopt;
  return to;
}

}  // namespace

std::optional<std::u16string> ComVariant::text() const {
  const auto v = converted(value_, VT_BSTR);
  if (!v) return std::nullopt;
  const BSTR s = v->get()->bstrVal;
  return std::u16string(reinterpret_cast<const char16_t*>(s), SysStringLen(s));
}

std::optional<double> ComVariant::number() const {
  const auto v = converted(value_, VT_R8);
  return v ? std::optional<double>(v->get()->dblVal) : std::nullopt;
}

std::optional<bool> ComVariant::boolean() const {
  const auto v = converted(value_, VT_BOOL);
  return v ? std::optional<bool>(v->get()->boolVal != VARIANT_FALSE) : std::nullopt;
}

ComDispatch ComVariant::object() const {
  if (value_.vt != VT_DISPATCH || !value_.pdispVal) return {};
  value_.pdispVal->AddRef();
  return ComDispatch(value_.pdispVal);
}

ComDispatch::ComDispatch(const ComDispatch& other) : dispatch_(other.dispatch_) {
  if (dispatch_) dispatch_->AddRef();
}

ComDispatch& ComDispatch::operator=(const ComDispatch& other) {
  if (other.dispatch_) other.dispatch_->AddRef();
  if (dispatch_) dispatch_->Release();
  dispatch_ = other.dispatch_;
  return *this;
}

ComDispatch::~ComDispatch() {
  if (dispatch_) dispatch_->Release();
}

ComDispatch ComDispatch::create(const wchar_t* progId) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return {};
  IDispatch* dispatch = nullptr;
  if (FAILED(
          CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
    return {};
  }
  return ComDispatch(dispatch);
}

std::optional<ComVariant> ComDispatch::get(const wchar_t* name, const std::vector<ComVariant>& args) const {
  return invoke(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args);
}

bool ComDispatch::put(const wchar_t* name, const ComVariant& value) const {
  return invoke(name, DISPATCH_PROPERTYPUT, {value}).has_value();
}

std::optional<ComVariant> ComDispatch::call(const wchar_t* name, const std::vector<ComVariant>& args) const {
  return invoke(name, DISPATCH_METHOD, args);
}

std::optional<ComVariant> ComDispatch::invoke(const wchar_t* name, WORD flags,
                                              const std::vector<ComVariant>& args) const {
  if (!dispatch_) return std::nullopt;
  DISPID id;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  if (FAILED(dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return std::nullopt;

  // Automation passes arguments last to first.
  std::vector<VARIANT> reversed(args.size());
  for (size_t i = 0; i < args.size(); ++i) reversed[args.size() - 1 - i] = *args[i].get();
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  if (flags == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  ComVariant result;
  EXCEPINFO exception{};
  UINT badArgument = 0;
  const HRESULT hr =
      dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                        flags == DISPATCH_PROPERTYPUT ? nullptr : result.get(), &exception, &badArgument);
  if (hr == DISP_E_EXCEPTION) {
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
  }
  if (FAILED(hr)) return std::nullopt;
  return result;
}

}  // namespace corvalin::script
