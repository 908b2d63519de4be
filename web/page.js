// The page around the game: loading, the "tap to start" screen (audio may only start
// after a gesture), stopping the browser's own touch gestures, pausing when hidden.
'use strict';
(function () {
  const start = document.getElementById('start');
  const status = document.getElementById('status');
  const bar = document.querySelector('#bar > div');
  const canvas = document.getElementById('canvas');
  let ready = false, started = false;

  // Timings the browser test reads.
  window.otPage = { loadedMs: null, startedMs: null, stopped: null };

  function tapToStart() {
    status.textContent = 'Tap to start';
    bar.parentNode.classList.add('hidden');
  }

  function begin(ev) {
    if (ev) ev.preventDefault();
    if (!ready || started) return;
    started = true;
    start.classList.add('hidden');
    window.otPage.startedMs = performance.now();
    // A full-screen request must come from the gesture; phones without it keep the page.
    const el = document.documentElement;
    if (window.matchMedia('(pointer: coarse)').matches && el.requestFullscreen) {
      el.requestFullscreen({ navigationUI: 'hide' }).then(() => {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
      }).catch(() => {});
    }
    canvas.focus();
    Module.callMain([]);
  }
  start.addEventListener('touchend', begin, { passive: false });
  start.addEventListener('click', begin);
  window.addEventListener('keydown', (e) => {
    if (!started && (e.key === 'Enter' || e.key === ' ')) begin(e);
  });

  // No pinch zoom, no double-tap zoom, no pull-to-refresh, no page scroll.
  for (const type of ['gesturestart', 'gesturechange', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });
  window.addEventListener('wheel', (e) => { if (e.ctrlKey) e.preventDefault(); }, { passive: false });
  // Leaving the page (some browsers skip visibilitychange) pauses the race too.
  window.addEventListener('pagehide', () => { if (started) Module._ot_focus_lost(); });
  // Turned upright, the hint covers the game: the race waits in its pause panel.
  const portrait = window.matchMedia('(orientation: portrait) and (pointer: coarse)');
  const turned = () => { if (portrait.matches && started && Module._ot_focus_lost) Module._ot_focus_lost(); };
  if (portrait.addEventListener) portrait.addEventListener('change', turned);
  else portrait.addListener(turned);

  window.Module = {
    canvas: canvas,
    noInitialRun: true,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus: (t) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(t || '');
      if (m) bar.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))) + '%';
    },
    onRuntimeInitialized: () => {
      ready = true;
      window.otPage.loadedMs = performance.now();  // since the navigation began
      tapToStart();
    },
    onGameStopped: (message) => {
      window.otPage.stopped = message;
      start.classList.remove('hidden');
      status.textContent = message ? 'The game stopped: ' + message : 'Thanks for playing. Tap to play again';
      const again = (e) => { e.preventDefault(); location.reload(); };
      start.addEventListener('touchend', again, { passive: false });
      start.addEventListener('click', again);
      started = true;
    },
  };
})();
