// The few web globals the formatters use that a bare JavaScript context lacks.
const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

if (typeof globalThis.btoa !== 'function') {
  globalThis.btoa = (binary) => {
    let out = '';
    for (let i = 0; i < binary.length; i += 3) {
      const a = binary.charCodeAt(i), b = binary.charCodeAt(i + 1), c = binary.charCodeAt(i + 2);
      const n = (a << 16) | ((b || 0) << 8) | (c || 0);
      out += BASE64[(n >> 18) & 63] + BASE64[(n >> 12) & 63];
      out += i + 1 < binary.length ? BASE64[(n >> 6) & 63] : '=';
      out += i + 2 < binary.length ? BASE64[n & 63] : '=';
    }
    return out;
  };
}

if (typeof globalThis.atob !== 'function') {
  globalThis.atob = (text) => {
    const clean = String(text).replace(/[^A-Za-z0-9+/]/g, '');
    let out = '';
    for (let i = 0; i < clean.length; i += 4) {
      const n = (BASE64.indexOf(clean[i]) << 18) | (BASE64.indexOf(clean[i + 1]) << 12) |
        ((BASE64.indexOf(clean[i + 2]) & 63) << 6) | (BASE64.indexOf(clean[i + 3]) & 63);
      out += String.fromCharCode((n >> 16) & 255);
      if (i + 2 < clean.length) out += String.fromCharCode((n >> 8) & 255);
      if (i + 3 < clean.length) out += String.fromCharCode(n & 255);
    }
    return out;
  };
}

if (typeof globalThis.TextEncoder !== 'function') {
  globalThis.TextEncoder = class {
    encode(text = '') {
      return Uint8Array.from(unescape(encodeURIComponent(text)), (c) => c.charCodeAt(0));
    }
  };
}

if (typeof globalThis.TextDecoder !== 'function') {
  globalThis.TextDecoder = class {
    decode(bytes = new Uint8Array()) {
      let binary = '';
      for (const byte of bytes) binary += String.fromCharCode(byte);
      return decodeURIComponent(escape(binary));
    }
  };
}

if (typeof globalThis.console !== 'object') {
  const quiet = () => {};
  globalThis.console = { log: quiet, warn: quiet, error: quiet, info: quiet, debug: quiet };
}
