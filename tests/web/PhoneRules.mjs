// What a phone's browser allows a page, applied in headless Chromium, which allows a page driven
// by a test more (a call from the test driver counts there as a gesture, and so does whatever
// follows it for a while). Given to OpenGame as `init`, it runs in the page before its scripts:
//
// - the sound's AudioContext starts suspended and resumes, and full screen starts, only inside
//   the handler of an input that counts as a gesture on a phone: touchend, a touch's pointerup, a
//   click, a mouse button, a key (not Escape); never at a touchstart, nor in a promise or a timer
//   that follows one. A refused resume does nothing (its promise never settles, as a phone's
//   browser keeps it), a refused full screen rejects;
// - the landscape lock holds only in full screen, and is lost with it (headless Chromium has no
//   orientation lock of its own).
//
// window.clinicPhone reports: refused (the calls refused, by name, in order) and locked (the
// orientation locked to, or null).

export function PhoneRules() {
  const phone = { refused: [], locked: null };
  window.clinicPhone = phone;
  const InGesture = () => {
    const e = window.event;
    if (!e || !e.isTrusted) return false;
    switch (e.type) {
      case 'touchend': case 'click': case 'mousedown': return true;
      case 'keydown': return e.key !== 'Escape';
      case 'pointerup': return e.pointerType !== 'mouse';
      case 'pointerdown': return e.pointerType === 'mouse';
      default: return false;
    }
  };

  const Base = window.AudioContext || window.webkitAudioContext;
  if (Base) {
    class PhoneAudioContext extends Base {
      constructor(...args) {
        super(...args);
        Base.prototype.suspend.call(this);
      }
      resume() {
        if (InGesture()) return super.resume();
        phone.refused.push('resume');
        return new Promise(() => {});
      }
    }
    window.AudioContext = PhoneAudioContext;
    window.webkitAudioContext = PhoneAudioContext;
  }

  const fullscreen = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function (...args) {
    if (InGesture()) return fullscreen.apply(this, args);
    phone.refused.push('fullscreen');
    return Promise.reject(new TypeError('Permissions check failed: API can only be initiated by a user gesture.'));
  };

  if (window.ScreenOrientation) {
    ScreenOrientation.prototype.lock = function (orientation) {
      if (!document.fullscreenElement) {
        phone.refused.push('lock');
        return Promise.reject(new DOMException('The page needs to be fullscreen in order to call lock().', 'SecurityError'));
      }
      phone.locked = orientation;
      return Promise.resolve();
    };
    ScreenOrientation.prototype.unlock = function () { phone.locked = null; };
  }
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement) phone.locked = null;
  });
}
