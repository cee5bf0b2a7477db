"use strict";
(function () {
  const data = JSON.parse(document.getElementById("data").textContent);
  const words = data.words, marks = data.marks;
  const entries = new Map(data.entries.map(e => [e[0], e]));
  const rules = new Map(data.rules.map(r => [r[0], r]));
  const kinds = data.kinds;
  const kindNames = ["found", "found again", "miss"];
  const $ = id => document.getElementById(id);
  const esc = s => s.replace(/[&<>"]/g, c => ({"&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;"})[c]);

  // Each word: found (f), found only through an е-variant (v) or unknown (u); an unknown word may
  // have guesses (--guess), which are no entries of the dictionary.
  const status = words.map(w => w[2].length === 0 ? "u" : w[2].every(e => e[1] !== "") ? "v" : "f");
  const guessesOf = w => words[w][4] || [];
  const firstMark = new Int32Array(words.length).fill(-1);
  for (let m = marks.length / 3 - 1; m >= 0; m--) firstMark[marks[3 * m + 2]] = m;

  // The text, in chunks of about 20000 characters, each drawn once it comes near the view (or a
  // word in it is chosen) and laid out by the browser only while it is seen; until it is drawn
  // it holds its place with a height guessed from its lines.
  const text = data.text, textBox = $("text");
  const chunks = [], chunkStarts = [];
  (function cutText() {
    const count = marks.length / 3;
    let at = 0, m = 0;
    while (at < text.length) {
      let end = Math.min(text.length, at + 20000);
      // A chunk ends after a line; a text of very long lines is cut after a blank.
      let cut = text.indexOf("\n", end);
      if (cut < 0 || cut > end + 20000) cut = text.indexOf(" ", end);
      end = cut < 0 ? text.length : cut + 1;
      const first = m;
      for (; m < count && marks[3 * m] < end; m++) end = Math.max(end, marks[3 * m] + marks[3 * m + 1]);
      let lines = 1;
      for (let nl = text.indexOf("\n", at); nl >= 0 && nl < end; nl = text.indexOf("\n", nl + 1)) lines++;
      chunks.push({from: at, to: end, first, last: m, lines: lines + Math.floor((end - at) / 70), drawn: false});
      chunkStarts.push(first);
      at = end;
    }
    // Styles are set through the DOM: the page's policy lets no markup carry one.
    textBox.replaceChildren(...chunks.map(c => {
      const box = document.createElement("div");
      box.className = "chunk";
      box.style.height = (1.6 * c.lines).toFixed(1) + "em";
      return box;
    }));
  })();
  function drawChunk(c) {
    const chunk = chunks[c];
    if (chunk.drawn) return;
    const html = [];
    let at = chunk.from;
    for (let m = chunk.first; m < chunk.last; m++) {
      const start = marks[3 * m], length = marks[3 * m + 1];
      const w = marks[3 * m + 2];
      html.push(esc(text.slice(at, start)), "<span class=\"w ", status[w], guessesOf(w).length ? " g" : "", "\">",
                esc(text.slice(start, start + length)), "</span>");
      at = start + length;
    }
    html.push(esc(text.slice(at, chunk.to)));
    const box = textBox.children[c];
    box.innerHTML = html.join("");
    // Off the view, a drawn chunk keeps the height it last had, or else the guess.
    box.style.containIntrinsicSize = "auto " + box.style.height;
    box.style.height = "";
    chunk.drawn = true;
  }
  const nearView = new IntersectionObserver(seen => seen.forEach(entry => {
    if (entry.isIntersecting) drawChunk(Array.prototype.indexOf.call(textBox.children, entry.target));
  }), {root: textBox, rootMargin: "1500px 0px"});
  for (const box of textBox.children) nearView.observe(box);

  function chunkOf(m) {
    let lo = 0, hi = chunkStarts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (chunkStarts[mid] <= m) lo = mid; else hi = mid - 1;
    }
    return lo;
  }
  function spanOf(m) {
    const c = chunkOf(m);
    drawChunk(c);
    return textBox.children[c].children[m - chunkStarts[c]];
  }
  function markOf(span) {
    const chunk = span.parentElement;
    const c = Array.prototype.indexOf.call(textBox.children, chunk);
    return chunkStarts[c] + Array.prototype.indexOf.call(chunk.children, span);
  }

  // The tree of a word: each run of its search, its trace lines as nested lists.
  function ruleText(k) {
    const r = rules.get(k);
    return r ? esc(r[1]) + " " + esc(r[2]) + " → " + esc(r[3]) + " " + esc(r[4]) : "";
  }
  function nodeHtml(line) {
    const [depth, kind, rule, form, sig, entry, , via] = line;
    let edge = "";
    if (rule !== 0 || via.length) {
      const chain = via.map(k => "<span class=\"via-rule\" title=\"rule " + k + ": " + ruleText(k) +
                                  "\">" + k + "</span> → ").join("");
      edge = "<span class=\"edge" + (via.length ? " via" : "") + "\">" +
             (via.length ? "through " + chain : "") + "rule <span class=\"rule\">" + rule +
             "</span> <span class=\"pat\">" + ruleText(rule) + "</span></span>";
    }
    let leaf = "";
    if (entry !== 0) {
      const e = entries.get(entry);
      leaf = "<span class=\"entry\">entry <b class=\"entry-word\">" + esc(e[1]) +
             "</b> class <span class=\"entry-class\">" + esc(e[2]) + "</span> note <span class=\"entry-note\">" +
             esc(e[3]) + "</span> (line " + e[4] + ")</span>";
    }
    return "<li class=\"node k" + kind + "\" data-depth=\"" + depth + "\" data-rule=\"" + rule +
           "\" data-entry=\"" + entry + "\">" + edge + "<span class=\"box\"><span class=\"mark\">" +
           kinds[kind] + "</span><span class=\"kind\">" + kindNames[kind] + "</span> <span class=\"form\">" +
           esc(form) + "</span> <span class=\"sig\">" + esc(sig) + "</span>" + leaf + "</span>";
  }
  // Where the page cut the word's tree: after the last line it holds, in the run the cut falls
  // in, and in each run after it.
  function cutHtml(run, word) {
    if (run.length < 3) return "";
    const held = word[3].reduce((n, r) => n + r[1].length, 0);
    return "<p class=\"cut\" role=\"note\">The tree is cut here: the page holds at most " + held +
           " lines of a word's tree, and leaves out the " + run[2] + " more of this run; outfile has every line.</p>";
  }
  // A run whose first form has no line (it found nothing, and misses show only in debug mode)
  // still shows that form, outside the lines, as the root its lines hang from.
  function runHtml(run, word) {
    const lines = run[1], children = lines.map(() => []), roots = [];
    lines.forEach((line, i) => (line[6] < 0 ? roots : children[line[6]]).push(i));
    const list = ids => ids.length ? "<ul>" + ids.map(i => nodeHtml(lines[i]) + list(children[i]) + "</li>").join("") + "</ul>" : "";
    if (lines.length && lines[0][0] === 1) return list(roots);
    const first = (run[0] || word).slice(0, 25);
    return "<ul><li class=\"root\"><span class=\"box\"><span class=\"kind\">first form, no line</span> " +
           "<span class=\"form\">" + esc(first) + "</span> <span class=\"sig\">x.........</span></span>" + list(roots) + "</li></ul>";
  }
  // The guesses of an unknown word, apart from its runs: each as its line in outfile, marked as a
  // guess, with the rule that derived it from the word.
  function guessesHtml(w) {
    const guesses = guessesOf(w);
    if (!guesses.length) return "";
    return "<div class=\"run guesses\"><h3>Guesses, by analogy (no entry of the dictionary)</h3><ul>" +
           guesses.map(([form, sig, rule]) => "<li class=\"guess\" data-depth=\"1\" data-rule=\"0\" data-by=\"" + rule + "\">" +
             "<span class=\"edge\">" + (rule ? "from the word by rule <span class=\"rule\">" + rule +
             "</span> <span class=\"pat\">" + ruleText(rule) + "</span>" : "the word itself") + "</span>" +
             "<span class=\"box\"><span class=\"mark\">-???-</span><span class=\"kind\">guess</span> " +
             "<span class=\"form\">" + esc(form) + "</span> <span class=\"sig\">" + esc(sig) + "</span> note " +
             "<span class=\"entry-note\">guess</span></span></li>").join("") +
           "</ul></div>";
  }
  function showTree(w) {
    const word = words[w];
    const title = esc(word[0]) + " — " + word[1] + (word[1] === 1 ? " time" : " times") + ", " +
                  ({f: "found", v: "found only through an е-variant", u: "unknown"})[status[w]] +
                  (guessesOf(w).length ? ", guessed" : "");
    let html = "<h3 class=\"word-title\">" + title + "</h3>";
    word[3].forEach(run => {
      html += "<div class=\"run\"><h3>" + (run[0] === "" ? "The word's own run" : "The е-variant " + esc(run[0])) +
              "</h3>" + (run[1].length ? runHtml(run, word[0]) : run.length > 2 ? "" : "<p>Nothing traced" + (data.debug ? "" : " (misses show in debug mode)") + ".</p>") +
              cutHtml(run, word) + "</div>";
    });
    $("tree").innerHTML = html + guessesHtml(w);
  }

  let current = -1;
  function choose(m, focus) {
    if (m < 0 || m >= marks.length / 3) return;
    if (current >= 0) { const old = spanOf(current); old.classList.remove("current"); old.removeAttribute("tabindex"); }
    current = m;
    const span = spanOf(m);
    span.classList.add("current");
    span.tabIndex = -1;
    if (focus) span.focus({preventScroll: true});
    span.scrollIntoView({block: "nearest"});
    showTree(marks[3 * m + 2]);
  }
  textBox.addEventListener("click", ev => {
    const span = ev.target.closest(".w");
    if (span && textBox.contains(span)) choose(markOf(span), true);
  });
  textBox.addEventListener("keydown", ev => {
    const count = marks.length / 3;
    let m = -2;
    if (ev.key === "ArrowRight") m = current < 0 ? 0 : current + 1;
    else if (ev.key === "ArrowLeft") m = current < 0 ? 0 : current - 1;
    else if (ev.key === "Home") m = 0;
    else if (ev.key === "End") m = count - 1;
    else if (ev.key === "u") {
      for (let i = current + 1; i < count; i++) if (status[marks[3 * i + 2]] === "u") { m = i; break; }
    }
    if (m === -2) return;
    ev.preventDefault();
    choose(Math.max(0, Math.min(count - 1, m)), true);
  });

  // The word table: a row for each distinct word and entry, as the --table file has them.
  const rows = [];
  words.forEach((w, i) => {
    if (w[2].length === 0 && guessesOf(i).length === 0) rows.push({w: i, e: null, first: rows.length});
    w[2].forEach(e => rows.push({w: i, e: e, first: rows.length}));
    guessesOf(i).forEach(g => rows.push({w: i, e: null, g: g, first: rows.length}));
  });
  const byCount = (a, b) => words[b.w][1] - words[a.w][1] || a.first - b.first;
  rows.sort(byCount);
  rows.forEach((r, i) => { r.order = i; });
  const collator = new Intl.Collator("ru");
  const sorts = {
    count: byCount,
    word: (a, b) => collator.compare(words[a.w][0], words[b.w][0]) || a.order - b.order,
    line: (a, b) => (a.e ? entries.get(a.e[0])[4] : Infinity) - (b.e ? entries.get(b.e[0])[4] : Infinity) || a.order - b.order,
  };
  let sortKey = "count", sortDown = true, shown = 200, filtered = rows;
  // A guess's row is the --table row (line 0, note "guess"), marked as no entry of the dictionary.
  function rowHtml(r) {
    const w = words[r.w], e = r.e ? entries.get(r.e[0]) : null;
    const cells = r.g ? [w[1], w[0], r.g[0], r.g[1][0], "guess", 0, "", r.g[2] ? r.g[2] : ""]
                      : [w[1], w[0], e ? e[1] : "", e ? e[2] : "", e ? e[3] : "", e ? e[4] : "",
                         r.e ? r.e[1] : "", r.e ? r.e[2].join(" ") : ""];
    return "<tr tabindex=\"0\" data-w=\"" + r.w + "\"" +
           (r.g ? " class=\"unknown guess\" title=\"a guess by analogy, no entry of the dictionary\"" :
            status[r.w] === "u" ? " class=\"unknown\"" : "") + ">" +
           cells.map((c, i) => "<td" + (i === 1 ? " class=\"word\"" : "") + ">" + esc(String(c)) + "</td>").join("") + "</tr>";
  }
  function drawTable() {
    const query = $("search").value.trim().toLowerCase();
    const unknownOnly = $("unknownOnly").checked;
    filtered = rows.filter(r => (!unknownOnly || status[r.w] === "u") && (query === "" || words[r.w][0].includes(query)));
    const order = sorts[sortKey];
    filtered.sort(sortDown ? order : (a, b) => order(b, a));
    document.querySelector("#table tbody").innerHTML = filtered.slice(0, shown).map(rowHtml).join("");
    $("rowCount").textContent = Math.min(shown, filtered.length) + " of " + filtered.length + " rows shown";
    $("more").hidden = $("all").hidden = filtered.length <= shown;
    document.querySelectorAll("th button").forEach(b => b.parentElement.setAttribute("aria-sort", b.dataset.sort === sortKey ? (sortDown ? "descending" : "ascending") : "none"));
  }
  $("search").addEventListener("input", () => { shown = 200; drawTable(); });
  $("unknownOnly").addEventListener("change", () => { shown = 200; drawTable(); });
  $("more").addEventListener("click", () => { shown += 1000; drawTable(); });
  $("all").addEventListener("click", () => { shown = Infinity; drawTable(); });
  document.querySelectorAll("th button").forEach(b => b.addEventListener("click", () => {
    if (sortKey === b.dataset.sort) sortDown = !sortDown; else { sortKey = b.dataset.sort; sortDown = sortKey === "count"; }
    drawTable();
  }));
  function jumpFromRow(tr) {
    const w = Number(tr.dataset.w);
    if (firstMark[w] >= 0) choose(firstMark[w], true); else showTree(w);
  }
  const tbody = document.querySelector("#table tbody");
  tbody.addEventListener("click", ev => { const tr = ev.target.closest("tr"); if (tr) jumpFromRow(tr); });
  tbody.addEventListener("keydown", ev => {
    const tr = ev.target.closest("tr");
    if (tr && (ev.key === "Enter" || ev.key === " ")) { ev.preventDefault(); jumpFromRow(tr); }
  });
  drawTable();

  // The usage: the most reached entries as bars, and how many entries no run reached.
  const top = data.usage.top, most = top.length ? top[0][1] : 1;
  $("chart").innerHTML = top.map(([n, hits]) => {
    const e = entries.get(n);
    return "<li><span>" + esc(e[1]) + " " + esc(e[2]) + " " + esc(e[3]) + " (line " + e[4] + ")</span>" +
           "<span class=\"bar\" role=\"presentation\"></span><span class=\"hits\">" + hits + "</span></li>";
  }).join("");
  $("chart").querySelectorAll(".bar").forEach((bar, i) => { bar.style.width = (100 * top[i][1] / most).toFixed(1) + "%"; });
  $("unreached").textContent = data.usage.unreached + " of " + data.usage.entries +
      " entries of the dictionary were never reached; the " + top.length + " most reached, by hits:";

  const found = status.filter(s => s === "f").length, variants = status.filter(s => s === "v").length;
  const guessed = words.filter((w, i) => guessesOf(i).length).length;
  $("summary").textContent = words.reduce((n, w) => n + w[1], 0) + " words, " + words.length + " distinct: " +
      found + " found, " + variants + " found only through an е-variant, " +
      (words.length - found - variants) + " unknown" + (guessed ? " (" + guessed + " of them guessed)" : "") + "." +
      (data.debug ? " Debug mode: misses and repeated hits are shown." : "");
  if (data.cut) {
    const note = $("cutNote");
    note.hidden = false;
    note.textContent = "The text is longer than the page shows: it shows its first " + data.shown +
        " characters (the page holds at most " + data.limit + ", and ends before a word the limit cuts). " +
        "The word table, the trees and the counts hold every word of the text.";
  }
  document.body.dataset.ready = "yes";
})();
