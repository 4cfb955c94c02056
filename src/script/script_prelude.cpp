#include "script/script_prelude.h"

namespace corvalin::script {

// Written for the oldest engines the script control offers (ECMAScript 3: no string
// indexing, no Object.keys, no trailing commas). The JSON reader walks the text as data and
// never evaluates it.
const char16_t kScriptPrelude[] =
    uR"js(
var str_arg = '';

function get__hold(text) {
  str_arg = text;
}

function get__nodeValue(value, recursion) {
  var k, v, t;
  // Only objects and arrays have members: engines differ on enumerating a string's letters.
  if (typeof value != 'object' || value === null) return str_all;
  for (k in value) {
    v = value[k];
    t = typeof v;
    if (t == 'object' && v !== null) {
      if (recursion) get__nodeValue(v, recursion);
    } else if (t == 'string' || t == 'number' || t == 'boolean') {
      str_all.push(v);
    }
  }
  return str_all;
}

function get__count(value) {
  return Object.prototype.toString.call(value) == '[object Array]' ? value.length : 0;
}

function get__name_All(value) {
  var names = [], k;
  if (typeof value == 'object' && value !== null) {
    for (k in value) {
      if (typeof value[k] != 'function') names.push(k);
    }
  }
  return names.join('\r\n');
}

function get__extend(target, source) {
  var k, t, i;
  if (Object.prototype.toString.call(target) == '[object Array]') {
    for (i = 0; i < source.length; i += 1) target.push(source[i]);
    return target;
  }
  for (k in source) {
    t = typeof target[k];
    if (t == 'string' || t == 'boolean' || t == 'number' || t == 'undefined' || target[k] === null) {
      target[k] = source[k];
    } else if (t == 'object') {
      target[k] = get__extend(target[k], source[k]);
    }
  }
  return target;
}

if (typeof JSON != 'object' || JSON === null) {
  JSON = {};
}

if (typeof JSON.stringify != 'function') {
  (function () {
    var escapable = /[\\\"\x00-\x1f\x7f-\x9f\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u2060-\u206f\ufeff\ufff0-\uffff]/g;
    var meta = {'\b': '\\b', '\t': '\\t', '\n': '\\n', '\f': '\\f', '\r': '\\r', '"': '\\"', '\\': '\\\\'};
    var gap, indent, rep;

    function quote(text) {
      escapable.lastIndex = 0;
      return '"' + text.replace(escapable, function (c) {
        var m = meta[c];
        return typeof m == 'string' ? m : '\\u' + ('0000' + c.charCodeAt(0).toString(16)).slice(-4);
      }) + '"';
    }

    function joined(parts, open, close, mind) {
      if (parts.length == 0) return open + close;
      if (gap) return open + '\n' + gap + parts.join(',\n' + gap) + '\n' + mind + close;
      return open + parts.join(',') + close;
    }

    function member(key, holder, parts) {
      var v = str(key, holder);
      if (typeof v != 'undefined') parts.push(quote(key) + (gap ? ': ' : ':') + v);
    }

    function str(key, holder) {
      var i, k, v, mind = gap, parts, value = holder[key];
      if (value && typeof value == 'object' && typeof value.toJSON == 'function') value = value.toJSON(key);
      if (typeof rep == 'function') value = rep.call(holder, key, value);
      switch (typeof value) {
        case 'string':
          return quote(value);
        case 'number':
          return isFinite(value) ? String(value) : 'null';
        case 'boolean':
          return String(value);
        case 'object':
          if (!value) return 'null';
          gap += indent;
          parts = [];
          if (Object.prototype.toString.call(value) == '[object Array]') {
            for (i = 0; i < value.length; i += 1) {
              v = str(i, value);
              parts.push(typeof v == 'undefined' ? 'null' : v);
            }
            v = joined(parts, '[', ']', mind);
          } else {
            if (rep && typeof rep == 'object') {
              for (i = 0; i < rep.length; i += 1) {
                if (typeof rep[i] == 'string') member(rep[i], value, parts);
              }
            } else {
              for (k in value) {
                if (Object.prototype.hasOwnProperty.call(value, k)) member(k, value, parts);
              }
            }
            v = joined(parts, '{', '}', mind);
          }
          gap = mind;
          return v;
      }
    }

    JSON.stringify = function (value, replacer, space) {
      var i;
      gap = '';
      indent = '';
      if (typeof space == 'number') {
        for (i = 0; i < space && i < 10; i += 1) indent += ' ';
      } else if (typeof space == 'string') {
        indent = space.substring(0, 10);
      }
      rep = replacer;
      if (replacer && typeof replacer != 'function' &&
          Object.prototype.toString.call(replacer) != '[object Array]') {
        throw new Error('JSON.stringify');
      }
      return str('', {'': value});
    };
  })();
}

if (typeof JSON.parse != 'function') {
  JSON.parse = function (text, reviver) {
    var at = 0;
    var escapes = {'"': '"', '\\': '\\', '/': '/', b: '\b', f: '\f', n: '\n', r: '\r', t: '\t'};
    var result;

    function fail() {
      throw new SyntaxError('JSON.parse: unexpected text at ' + at);
    }

    function white() {
      var c;
      while (at < text.length) {
        c = text.charAt(at);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        at += 1;
      }
    }

    function word(w, v) {
      if (text.substring(at, at + w.length) != w) fail();
      at += w.length;
      return v;
    }

    // Characters are compared by code, never as strings: some engines order strings by
    // signed code units.
    function isDigit(i) {
      var code = text.charCodeAt(i);
      return code >= 48 && code <= 57;
    }

    function digits() {
      var start = at;
      while (at < text.length && isDigit(at)) at += 1;
      return at - start;
    }

    function number() {
      var start = at, c;
      if (text.charAt(at) == '-') at += 1;
      if (text.charAt(at) == '0') {
        at += 1;
      } else if (digits() == 0) {
        fail();
      }
      if (text.charAt(at) == '.') {
        at += 1;
        if (digits() == 0) fail();
      }
      c = text.charAt(at);
      if (c == 'e' || c == 'E') {
        at += 1;
        c = text.charAt(at);
        if (c == '+' || c == '-') at += 1;
        if (digits() == 0) fail();
      }
      // The token is checked above; some engines' Number() misreads a fraction with an exponent.
      return parseFloat(text.substring(start, at));
    }

    function string() {
      var out = '', start, c, h;
      at += 1;
      start = at;
      for (;;) {
        if (at >= text.length) fail();
        c = text.charAt(at);
        if (c == '"') {
          out += text.substring(start, at);
          at += 1;
          return out;
        }
        if (text.charCodeAt(at) < 32) fail();
        if (c == '\\') {
          out += text.substring(start, at);
          c = text.charAt(at + 1);
          if (c == 'u') {
            h = text.substring(at + 2, at + 6);
            if (!/^[0-9a-fA-F]{4}$/.test(h)) fail();
            out += String.fromCharCode(parseInt(h, 16));
            at += 6;
          } else if (c != '' && Object.prototype.hasOwnProperty.call(escapes, c)) {
            out += escapes[c];
            at += 2;
          } else {
            fail();
          }
          start = at;
        } else {
          at += 1;
        }
      }
    }

    function array() {
      var a = [], c;
      at += 1;
      white();
      if (text.charAt(at) == ']') {
        at += 1;
        return a;
      }
      for (;;) {
        a.push(value());
        white();
        c = text.charAt(at);
        at += 1;
        if (c == ']') return a;
        if (c != ',') fail();
      }
    }

    function object() {
      var o = {}, k, c;
      at += 1;
      white();
      if (text.charAt(at) == '}') {
        at += 1;
        return o;
      }
      for (;;) {
        white();
        if (text.charAt(at) != '"') fail();
        k = string();
        white();
        if (text.charAt(at) != ':') fail();
        at += 1;
        o[k] = value();
        white();
        c = text.charAt(at);
        at += 1;
        if (c == '}') return o;
        if (c != ',') fail();
      }
    }

    function value() {
      var c;
      white();
      c = text.charAt(at);
      if (c == '{') return object();
      if (c == '[') return array();
      if (c == '"') return string();
      if (c == 't') return word('true', true);
      if (c == 'f') return word('false', false);
      if (c == 'n') return word('null', null);
      if (c == '-' || isDigit(at)) return number();
      fail();
    }

    function walk(holder, key) {
      var k, v, item = holder[key];
      if (item && typeof item == 'object') {
        for (k in item) {
          if (Object.prototype.hasOwnProperty.call(item, k)) {
            v = walk(item, k);
            if (typeof v != 'undefined') {
              item[k] = v;
            } else {
              delete item[k];
            }
          }
        }
      }
      return reviver.call(holder, key, item);
    }

    text = String(text);
    result = value();
    white();
    if (at < text.length) fail();
    return typeof reviver == 'function' ? walk({'': result}, '') : result;
  };
}

if (typeof Object.prototype.toJSONString != 'function') {
  Object.prototype.toJSONString = function () {
    return JSON.stringify(this);
  };
  Object.prototype.parseJSON = function () {
    return JSON.parse(this);
  };
}
)js";

}  // namespace corvalin::script
