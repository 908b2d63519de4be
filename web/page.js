// The page around the game: loading the code and the data in two stages, every file
// retried and a failure told in both languages with a tap to try again, the graphics
// settings (multisampling only on a graphics chip), the "tap to start" screen
// (audio may only start after a gesture), stopping the browser's own touch gestures,
// pausing when hidden, fullscreen and the screen kept awake while racing, the touch pause
// button, asking for the motion sensor where tilt steering needs it, and the service worker
// that lets the game open offline.
'use strict';
(function () {
  const build = window.otBuild;  // written into index.html by tools/web/pack_site.py
  const start = document.getElementById('start');
  const status = document.getElementById('status');
  const bar = document.querySelector('#bar > div');
  const canvas = document.getElementById('canvas');
  const pauseButton = document.getElementById('pause');
  const waiting = document.getElementById('waiting');
  let ready = false, started = false, stopped = false, touchSeen = false;
  let wakeLock = null, wakeWanted = false, playing = false;

  // The page speaks the game's language: the one kept from the last visit, else English
  // (the game's own default).
  const kept = (() => {
    try { return JSON.parse(localStorage.getItem('overtake/settings.json') || '{}') || {}; } catch (e) { return {}; }
  })();
  const pt = kept.language === 'pt';
  const say = (en, ptText) => (pt ? ptText : en);
  if (pt) {
    document.documentElement.lang = 'pt';
    document.getElementById('status').textContent = 'Carregando…';
    document.querySelector('#rotate > div:last-child').textContent = 'Gire o aparelho, ou toque para jogar em pé';
    document.getElementById('licenses').textContent = 'Licenças';
    document.getElementById('pause').setAttribute('aria-label', 'Pausar');
    document.getElementById('pause').title = 'Pausar';
  }

  // What the browser test reads.
  window.otPage = {
    loadedMs: null, startedMs: null, stopped: null, menuStageMs: null, secondStageMs: null, failed: null, retries: [],
    wakeLock: false, wakeLockError: null, fullscreenRequests: 0, serviceWorker: null, backs: 0, tiltAsks: 0,
    renderer: null, softwareRenderer: null, multisample: null,
  };

  if (!build) {
    window.otFailed('This page was not built (make web writes build-web/site).', 'Esta página não foi montada.', '',
      () => location.reload());
    return;
  }

  // --- fetching with retries ---------------------------------------------------------
  // A phone's network drops a request now and then: each file is asked for again after
  // 1, 2 and 4 s before the page gives up on it and says so.
  const RETRY_WAITS = [1, 2, 4];
  function withRetries(file, attempt) {
    let tries = 0;
    const once = () => attempt().catch((e) => {
      if (tries >= RETRY_WAITS.length) throw e;
      const wait = RETRY_WAITS[tries++];
      window.otPage.retries.push(file);
      console.warn('overtake: ' + file + ' did not arrive (' + e.message + '), again in ' + wait + ' s');
      return new Promise((ok) => setTimeout(ok, wait * 1000)).then(once);
    });
    return once();
  }

  function fetchOk(url) {
    return fetch(url).then((r) => {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r;
    });
  }

  // What each file is, for the message when it never arrives.
  const WHAT = {
    js: ["the game's loader", 'o carregador do jogo'],
    wasm: ["the game's code", 'o código do jogo'],
    first: ["the game's data", 'os dados do jogo'],
    second: ['the race data', 'os dados da corrida'],
  };
  // The first stage failed for good: the start screen says what, in both languages, and
  // a tap loads the page again (what did arrive comes from the browser's cache).
  let failedOnce = false;
  function fail(kind, file, e) {
    if (failedOnce) return;
    failedOnce = true;
    const [en, ptWhat] = WHAT[kind];
    window.otFailed('Could not load ' + en + '.', 'Não foi possível carregar ' + ptWhat + '.',
      file + ': ' + (e && e.message ? e.message : e), () => location.reload());
  }

  // The licences of what the game contains, from the start screen.
  const licenses = document.getElementById('licenses');
  licenses.href = build.licenses;
  for (const type of ['touchend', 'click']) licenses.addEventListener(type, (e) => e.stopPropagation());

  // The code is asked for at once, beside the loader and the first pack, not once the
  // loader has arrived: a round trip and the loader's transfer earlier.
  let earlyWasm = fetchOk(build.wasm);
  earlyWasm.catch(() => {});
  const takeEarlyWasm = () => {
    const r = earlyWasm;
    earlyWasm = null;
    return r;
  };

  // --- the data: packs of files written into the game's /data folder ---------------
  function fetchPack(pack, progress) {
    return fetchOk(pack.name).then((r) => {
      if (!r.body || !progress) return r.arrayBuffer();
      const reader = r.body.getReader();
      const parts = [];
      let got = 0;
      const pump = () => reader.read().then(({ done, value }) => {
        if (done) {
          const all = new Uint8Array(got);
          let at = 0;
          for (const p of parts) { all.set(p, at); at += p.length; }
          return all.buffer;
        }
        parts.push(value);
        got += value.length;
        progress(got / Math.max(1, pack.bytes));
        return pump();
      });
      return pump();
    });
  }

  function writePack(buffer) {
    const view = new DataView(buffer);
    const headLength = view.getUint32(0, true);
    const index = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, headLength)));
    let at = 4 + headLength;
    for (const [path, size] of index) {
      const slash = path.lastIndexOf('/');
      const dir = '/data/' + path.slice(0, slash);
      Module.FS_createPath('/', dir.slice(1), true, true);
      try {
        Module.FS_createDataFile(dir, path.slice(slash + 1), new Uint8Array(buffer, at, size), true, true, true);
      } catch (e) {
        // A file of the same name is there already (a reload of the same pack): keep it.
      }
      at += size;
    }
  }

  const firstPack = withRetries(build.packs[0].name, () => fetchPack(build.packs[0], (f) => {
    bar.style.width = Math.min(100, 100 * f) + '%';
  }));
  firstPack.catch((e) => fail('first', build.packs[0].name, e));

  // The menu's data, then the race data, come while the intro plays. A phone may lose its
  // network meanwhile: the game plays on with what it has. After the quick retries a note
  // over the game says what is missing and a tap on it asks again; meanwhile it is asked
  // for every 30 s, and at once when the browser says it is back online.
  const LATER = [
    { pack: build.packs[1], en: "the menu's data", pt: 'os dados do menu',
      done: () => { window.otPage.menuStageMs = performance.now(); Module._ot_menu_ready(); } },
    { pack: build.packs[2], en: 'the race data', pt: 'os dados da corrida',
      done: () => { window.otPage.secondStageMs = performance.now(); Module._ot_data_ready(); registerServiceWorker(); } },
  ];
  let laterTimer = 0, laterBusy = false, laterNext = 0;
  const note = document.getElementById('note');
  function loadLater() {
    clearTimeout(laterTimer);
    laterTimer = 0;
    if (laterBusy || laterNext >= LATER.length) return;
    laterBusy = true;
    const stage = LATER[laterNext];
    withRetries(stage.pack.name, () => fetchPack(stage.pack)).then((buffer) => {
      laterBusy = false;
      laterNext++;
      note.classList.add('hidden');
      writePack(buffer);
      stage.done();
      loadLater();
    }, (e) => {
      laterBusy = false;
      window.otPage.failed = stage.pack.name + ': ' + e.message;
      note.querySelector('.en').textContent = 'Could not load ' + stage.en + ' (' + e.message + '). Tap to try again.';
      note.querySelector('.pt').textContent = 'Não foi possível carregar ' + stage.pt + '. Toque para tentar de novo.';
      note.classList.remove('hidden');
      laterTimer = setTimeout(loadLater, 30000);
    });
  }
  const noteTap = (e) => {
    e.preventDefault();
    e.stopPropagation();
    note.classList.add('hidden');
    loadLater();
  };
  note.addEventListener('touchend', noteTap, { passive: false });
  note.addEventListener('click', noteTap);
  note.addEventListener('touchstart', (e) => e.stopPropagation(), { passive: true });
  window.addEventListener('online', () => { if (laterTimer) loadLater(); });

  // --- the graphics ------------------------------------------------------------------
  // Multisampling is almost free on a graphics chip and costs a software renderer
  // (SwiftShader, llvmpipe) a third of its frame; such a renderer also starts the canvas
  // under one pixel per CSS pixel and draws without instancing. ?msaa=1 or ?msaa=0 forces
  // either way.
  function probeRenderer() {
    try {
      const c = document.createElement('canvas');
      const gl = c.getContext('webgl2');
      if (!gl) return '';
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || '');
      const lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return name;
    } catch (e) {
      return '';
    }
  }

  // Every file of this build is cached by the worker, once the page has fetched them all
  // (so its copies come from the browser's cache, not a second download).
  function registerServiceWorker() {
    if (!('serviceWorker' in navigator)) {
      window.otPage.serviceWorker = 'unsupported';
      return;
    }
    navigator.serviceWorker.register('sw.js').then((reg) => {
      const w = reg.installing || reg.waiting || reg.active;
      const note = () => {
        if (window.otPage) window.otPage.serviceWorker = (reg.active && reg.active.state) || (w && w.state);
      };
      note();
      if (w) w.addEventListener('statechange', note);
    }, (e) => {
      window.otPage.serviceWorker = 'failed: ' + e.message;
    });
  }

  // --- starting --------------------------------------------------------------------
  function tapToStart() {
    status.textContent = say('Tap to start', 'Toque para começar');
    bar.parentNode.classList.add('hidden');
  }

  const coarse = window.matchMedia('(pointer: coarse)');
  function wantsFullscreen() {
    return (coarse.matches || touchSeen) && !document.fullscreenElement && document.documentElement.requestFullscreen;
  }
  // Must run inside a gesture (or just after one, while the browser still counts it).
  function goFullscreen() {
    if (!wantsFullscreen()) return;
    window.otPage.fullscreenRequests++;
    document.documentElement.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
    }).catch(() => {});
  }

  function begin(ev) {
    if (ev) ev.preventDefault();
    if (!ready || started) return;
    started = true;
    start.classList.add('hidden');
    window.otPage.startedMs = performance.now();
    goFullscreen();
    canvas.focus();
    const renderer = probeRenderer();
    const software = /swiftshader|llvmpipe|softpipe|software|basic render/i.test(renderer);
    const forced = params.get('msaa');
    Module.softwareRenderer = software;
    Module.multisample = forced === '1' || forced === 'on' ? true : forced === '0' || forced === 'off' ? false : !software;
    window.otPage.renderer = renderer;
    window.otPage.softwareRenderer = software;
    window.otPage.multisample = Module.multisample;
    holdBack();
    // Tilt steering kept on from the last visit: the sensor is asked for from this tap.
    if (kept.tiltSteering === true) askTilt();
    Module.callMain([]);
    requestAnimationFrame(watch);
  }

  // The phone's back gesture goes back in the page's history: an entry of the game's own is
  // kept on top, so going back pauses a race or goes back a screen, and never leaves the game.
  function holdBack() {
    if (!history.state || !history.state.overtake) history.pushState({ overtake: true }, '');
  }
  window.addEventListener('popstate', () => {
    if (!started || stopped) return;
    window.otPage.backs++;
    if (Module._ot_back) Module._ot_back();
    holdBack();
  });
  start.addEventListener('touchend', begin, { passive: false });
  start.addEventListener('click', begin);
  window.addEventListener('keydown', (e) => {
    if (!started && (e.key === 'Enter' || e.key === ' ')) begin(e);
  });
  window.addEventListener('touchstart', () => { touchSeen = true; }, { capture: true, passive: true });

  // --- tilt steering -----------------------------------------------------------------
  // A browser that gives the motion sensor only from a tap (iOS) is asked from the tap that
  // turns tilt steering on in the options, and from the start tap when it is kept on. A
  // refusal turns the setting back off, and the options screen says so.
  function askTilt() {
    const D = window.DeviceOrientationEvent;
    if (!D || typeof D.requestPermission !== 'function') return;
    window.otPage.tiltAsks++;
    const refused = () => { if (Module._ot_tilt_refused) Module._ot_tilt_refused(); };
    let asked;
    try { asked = D.requestPermission(); } catch (e) { refused(); return; }
    Promise.resolve(asked).then((answer) => { if (answer !== 'granted') refused(); }, refused);
  }
  function tiltTap(e) {
    if (!started || stopped || !Module._ot_tilt_ask_at) return;
    const p = e.changedTouches ? e.changedTouches[0] : e;
    if (p && Module._ot_tilt_ask_at(p.clientX, p.clientY)) askTilt();
  }
  canvas.addEventListener('touchend', tiltTap, { capture: true, passive: true });
  canvas.addEventListener('click', tiltTap, true);

  // --- typing a name on a phone -------------------------------------------------------
  // A canvas brings up no keyboard: a tap on one of the game's text fields focuses a text
  // box of the page's own, from the tap itself (iOS opens the keyboard only inside the
  // gesture), and what is typed there goes into the field. Enter or leaving the box keeps
  // it, Escape gives it up. The box sits, unseen, over the field (font 16 px: iOS zooms
  // into anything smaller).
  const nameBox = document.createElement('input');
  nameBox.id = 'namebox';
  nameBox.type = 'text';
  for (const [k, v] of [['autocomplete', 'off'], ['autocorrect', 'off'], ['autocapitalize', 'words'],
    ['spellcheck', 'false'], ['enterkeyhint', 'done'], ['aria-label', say('Name', 'Nome')]]) nameBox.setAttribute(k, v);
  nameBox.style.cssText = 'position:fixed;opacity:0;width:1px;height:1px;padding:0;border:0;font-size:16px;' +
    'color:transparent;background:transparent;caret-color:transparent;z-index:-1;';
  document.body.appendChild(nameBox);
  let nameEditing = false;
  const fieldEdit = (text, done) => Module.ccall('ot_text_field_edit', 'number', ['string', 'number'], [text, done]);
  function nameTap(e) {
    if (!started || stopped || !Module._ot_text_field_at) return;
    const p = e.changedTouches && e.changedTouches[0];
    if (!p) return;
    const max = Module._ot_text_field_at(p.clientX, p.clientY);
    if (!max) {
      if (nameEditing) nameDone(1);  // a tap elsewhere leaves the field, as on any phone
      return;
    }
    const text = Module.ccall('ot_text_field_begin', 'string', ['number', 'number'], [p.clientX, p.clientY]);
    nameEditing = true;
    nameBox.maxLength = max;
    nameBox.value = text || '';
    nameBox.style.left = p.clientX + 'px';
    nameBox.style.top = p.clientY + 'px';
    nameBox.focus({ preventScroll: true });
    const end = nameBox.value.length;
    try { nameBox.setSelectionRange(end, end); } catch (err) { /* a box that takes no selection */ }
    requestAnimationFrame(followField);
  }
  function nameDone(how) {
    if (!nameEditing) return;
    nameEditing = false;
    fieldEdit(nameBox.value, how);
    nameBox.blur();
  }
  // The game's screen let the field go (it changed, or the field left it): so does the box.
  function followField() {
    if (!nameEditing) return;
    if (!fieldEdit(null, 0)) { nameEditing = false; nameBox.blur(); return; }
    requestAnimationFrame(followField);
  }
  nameBox.addEventListener('input', () => { if (nameEditing && !fieldEdit(nameBox.value, 0)) nameDone(1); });
  nameBox.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') { e.preventDefault(); nameDone(1); }
    else if (e.key === 'Escape') { e.preventDefault(); nameDone(2); }
  });
  nameBox.addEventListener('blur', () => nameDone(1));
  canvas.addEventListener('touchend', nameTap, { capture: true, passive: true });

  // --- while the game runs -----------------------------------------------------------
  let wakeRefused = false;  // asked once per stretch of play: a refusal is not asked again every frame
  function holdWake(want) {
    wakeWanted = want;
    if (!want) wakeRefused = false;
    if (want && !wakeLock && !wakeRefused && navigator.wakeLock) {
      wakeLock = 'pending';
      navigator.wakeLock.request('screen').then((lock) => {
        wakeLock = lock;
        window.otPage.wakeLock = true;
        lock.addEventListener('release', () => {
          // The browser lets go by itself when the page is hidden.
          if (wakeLock === lock) wakeLock = null;
          window.otPage.wakeLock = false;
        });
        if (!wakeWanted) holdWake(false);
      }, (e) => {
        wakeLock = null;
        wakeRefused = true;
        window.otPage.wakeLockError = e.name + ': ' + e.message;
      });
    } else if (!want && wakeLock && wakeLock !== 'pending') {
      const lock = wakeLock;
      wakeLock = null;
      window.otPage.wakeLock = false;
      lock.release().catch(() => {});
    }
  }

  // Each animation frame: the state the page follows (race on screen, paused, waiting for
  // the race data, quit).
  function watch() {
    if (stopped) return;
    const s = Module._ot_play_state();
    const race = (s & 1) !== 0, paused = (s & 2) !== 0;
    const nowPlaying = race && !paused;
    // Play that starts or resumes goes back to fullscreen if the player left it.
    if (nowPlaying && !playing && (!navigator.userActivation || navigator.userActivation.isActive)) goFullscreen();
    playing = nowPlaying;
    // A run shown from the day's board has no driver to pause it (any touch leaves it).
    pauseButton.classList.toggle('hidden', !(nowPlaying && touchSeen && (s & 32) === 0));
    waiting.classList.toggle('hidden', (s & 4) === 0);
    if (s & 4) {
      const race = laterNext > 0;  // the menu is in: what waits is a scene of the race data
      waiting.textContent = (s & 16) ? (race ? 'Carregando a corrida…' : 'Carregando…') : (race ? 'Loading the race…' : 'Loading…');
    }
    holdWake(nowPlaying && !document.hidden);
    requestAnimationFrame(watch);
  }

  function pauseNow(e) {
    e.preventDefault();
    e.stopPropagation();
    // The same as Escape: the race opens its pause panel.
    if (started && !stopped) Module._ot_pause();
  }
  pauseButton.addEventListener('touchend', pauseNow, { passive: false });
  pauseButton.addEventListener('click', pauseNow);
  pauseButton.addEventListener('touchstart', (e) => e.stopPropagation(), { passive: true });

  // No pinch zoom, no double-tap zoom, no pull-to-refresh, no page scroll.
  for (const type of ['gesturestart', 'gesturechange', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });
  window.addEventListener('wheel', (e) => { if (e.ctrlKey) e.preventDefault(); }, { passive: false });
  // Leaving the page (some browsers skip visibilitychange) pauses the race too.
  window.addEventListener('pagehide', () => { if (started && !stopped) Module._ot_focus_lost(); });
  // Turned upright, the hint covers the game: the race waits in its pause panel.
  // The game plays upright too: a tap on the hint starts it (or goes on) under it, upright.
  const portrait = window.matchMedia('(orientation: portrait) and (pointer: coarse)');
  const rotate = document.getElementById('rotate');
  let upright = false;  // the player chose to play upright
  const turned = () => {
    if (portrait.matches && !upright && started && !stopped && Module._ot_focus_lost) Module._ot_focus_lost();
  };
  function playUpright(ev) {
    if (ev) ev.preventDefault();
    upright = true;
    rotate.classList.add('hidden');
    if (!started) begin();
  }
  rotate.addEventListener('touchend', playUpright, { passive: false });
  rotate.addEventListener('click', playUpright);
  if (portrait.addEventListener) portrait.addEventListener('change', turned);
  else portrait.addListener(turned);

  const params = new URLSearchParams(location.search);
  window.Module = {
    canvas: canvas,
    noInitialRun: true,
    // Canvas pixels per CSS pixel to start at and at most (?pixels=1.5, from 0.25); the game
    // lowers it when frames run late.
    pixelRatioMax: Number(params.get('pixels')) || 0,
    locateFile: (path) => (path === 'overtake.wasm' ? build.wasm : path),
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    // The code, compiled as it streams in where the server names its type; a failed
    // request or a body cut short is asked for again.
    instantiateWasm: (imports, receive) => {
      withRetries(build.wasm, () => (takeEarlyWasm() || fetchOk(build.wasm)).then((r) => (
        WebAssembly.instantiateStreaming && /wasm/.test(r.headers.get('content-type') || '')
          ? WebAssembly.instantiateStreaming(r, imports)
          : r.arrayBuffer().then((b) => WebAssembly.instantiate(b, imports))
      ))).then((out) => receive(out.instance, out.module), (e) => fail('wasm', build.wasm, e));
      return {};
    },
    onAbort: (what) => { if (!ready) fail('wasm', build.wasm, what); },
    preRun: [() => {
      Module.addRunDependency('first-pack');
      firstPack.then((buffer) => {
        writePack(buffer);
        Module.removeRunDependency('first-pack');
      }, () => {});
    }],
    onRuntimeInitialized: () => {
      ready = true;
      window.otPage.loadedMs = performance.now();  // since the navigation began
      tapToStart();
      loadLater();
    },
    onGameStopped: (message) => {
      stopped = true;
      window.otPage.stopped = message;
      holdWake(false);
      pauseButton.classList.add('hidden');
      waiting.classList.add('hidden');
      // A quit game makes no sound and keeps no audio hardware busy.
      if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx.state === 'running') {
        AL.currentCtx.audioCtx.suspend();
      }
      start.classList.remove('hidden');
      status.textContent = message ? say('The game stopped: ', 'O jogo parou: ') + message
        : say('Thanks for playing. Tap to play again', 'Obrigado por jogar. Toque para jogar de novo');
      const again = (e) => { e.preventDefault(); location.reload(); };
      start.addEventListener('touchend', again, { passive: false });
      start.addEventListener('click', again);
      started = true;
    },
  };

  // The game's loader, last: it reads window.Module as it starts.
  withRetries(build.js, () => window.otScript(build.js)).catch((e) => fail('js', build.js, e));
})();
