// The analyzer's page in a real browser (Debian's chromium, headless, driven by puppeteer-core):
// for the starter text, and for the starter text in UTF-8 with words no entry knows in debug mode,
// every word of the text is chosen and its tree's nodes are checked against the word's block in
// outfile; the word table is checked against the --table file, whole and filtered to the unknown
// words and to a search; a row leads to the word's first place; the keyboard walks the text; and
// the page asks for nothing beyond its own file, and its script and style run under its policy,
// which names them by their hashes, without a violation. For a text longer than the page shows,
// the note at the top says how much it shows; for rules that feed each other, a word's tree shows
// the first lines of its block up to the page's bound and says where it is cut. With --guess, the
// guesses of the words that reach no entry are shown as guesses, apart from the entries: their
// "-???-" lines end the word's tree, the words are marked guessed, and their rows are the table's.
//
//   node tests/browser/page_test.mjs ANALYZER [--screenshots DIR]
//
// CHROMIUM names the browser where it is not "chromium" on PATH. With --screenshots, pictures of
// the page go into DIR (for the README), and nothing else changes.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";
import { withChromium } from "./chromium.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const examples = path.resolve(here, "../../examples");
const [given, ...rest] = process.argv.slice(2);
const analyzer = given && path.resolve(given);
const shotsAt = rest.indexOf("--screenshots");
const shots = shotsAt >= 0 ? path.resolve(rest[shotsAt + 1]) : null;
if (!given) {
  console.error("usage: node tests/browser/page_test.mjs ANALYZER [--screenshots DIR]");
  process.exit(2);
}

let passed = 0, failed = 0;
function check(ok, what, detail = "") {
  if (ok) {
    passed++;
  } else {
    failed++;
    console.log(`not ok - ${what}${detail ? ": " + detail : ""}`);
  }
}

// The blocks of outfile: for each word's header line, the trace lines after it.
const traceLine = /^( +)(-\+\+\+-|-\*\*\*-|-----|-\?\?\?-) ( *\d+) (\S*) (\S+)(?: (.*))?$/;
function blocksOf(outfile) {
  const blocks = new Map();
  let lines = null;
  for (const line of outfile.split("\r\n")) {
    const header = /([а-яё]+) -{16}$/.exec(line);
    if (header) {
      lines = blocks.has(header[1]) ? null : [];
      if (lines) blocks.set(header[1], lines);
      continue;
    }
    const trace = traceLine.exec(line);
    if (trace && lines) {
      lines.push({depth: trace[1].length, mark: trace[2], rule: Number(trace[3]), form: trace[4],
                  sig: trace[5], note: trace[6] ?? ""});
    } else if (!trace) {
      lines = null;
    }
  }
  return blocks;
}

// The page, the table and outfile of in.txt; any third word is the debug word. The console,
// which may hold many warnings, is not read.
function analyze(folder, args, debug) {
  execFileSync(analyzer, ["--quiet", "--html=page.html", "--table=t.tsv", ...args, "in.txt", "out.txt",
                          ...(debug ? ["/otlad"] : [])], {cwd: folder, stdio: ["ignore", "ignore", "inherit"]});
}

// The tree the page draws for the chosen word, node by node (and its guesses after them), in the
// order of the document.
const treeNodes = page => page.$$eval("#tree li.node, #tree li.guess", nodes => nodes.map(n => ({
  depth: Number(n.dataset.depth),
  mark: n.querySelector(":scope > .box > .mark").textContent,
  rule: Number(n.dataset.rule),
  edgeRule: n.querySelector(":scope > .edge .rule")?.textContent ?? null,
  form: n.querySelector(":scope > .box > .form").textContent,
  sig: n.querySelector(":scope > .box > .sig").textContent,
  entryWord: n.querySelector(":scope > .box .entry-word")?.textContent ?? null,
  entryClass: n.querySelector(":scope > .box .entry-class")?.textContent ?? null,
  note: n.querySelector(":scope > .box .entry-note")?.textContent ?? "",
})));

const tableRows = page => page.$$eval("#table tbody tr",
                                      rows => rows.map(r => [...r.cells].map(c => c.textContent).join("\t")));

// A node of the tree and a line of outfile, in the terms they share.
const nodeKey = n => [n.depth, n.mark, n.rule, n.form, n.sig, n.note].join(" ");

async function checkTrees(page, blocks, name) {
  const words = await page.$$eval("#text .w", spans => spans.map(s => s.textContent.toLowerCase()));
  const seen = new Set();
  for (let i = 0; i < words.length; i++) {
    if (seen.has(words[i])) continue;
    seen.add(words[i]);
    await page.evaluate(at => document.querySelectorAll("#text .w")[at].click(), i);
    const nodes = await treeNodes(page);
    const block = blocks.get(words[i]) ?? [];
    const got = nodes.map(nodeKey);
    const wanted = block.map(nodeKey);
    check(JSON.stringify(got) === JSON.stringify(wanted), `${name}: the tree of ${words[i]} is its block`,
          `\n  page:    ${JSON.stringify(got)}\n  outfile: ${JSON.stringify(wanted)}`);
    for (const n of nodes) {
      if (n.rule !== 0) check(n.edgeRule === String(n.rule), `${name}: ${words[i]}: the edge names rule ${n.rule}`);
      if (n.mark === "-+++-" || n.mark === "-***-") {
        check(n.entryWord === n.form && n.entryClass === n.sig[0],
              `${name}: ${words[i]}: the entry of ${n.form} shows its word and class`);
      }
    }
  }
  return seen.size;
}

async function checkTable(page, table, name) {
  const all = table.replace(/\n$/, "").split("\n").slice(1);
  if (await page.$eval("#all", b => !b.hidden)) await page.click("#all");
  check(JSON.stringify(await tableRows(page)) === JSON.stringify(all), `${name}: the table's rows are the --table rows`);

  await page.click("#unknownOnly");
  // A word that reached no entry has one row of empty cells, or a row of line 0 for each guess.
  const unknown = all.filter(row => row.split("\t")[2] === "" || row.split("\t")[5] === "0");
  if (await page.$eval("#all", b => !b.hidden)) await page.click("#all");
  const shown = await tableRows(page);
  check(JSON.stringify(shown) === JSON.stringify(unknown), `${name}: only the unknown words' rows`,
        `${shown.length} rows, ${unknown.length} wanted`);
  await page.click("#unknownOnly");

  const some = all[Math.floor(all.length / 2)].split("\t")[1].slice(0, 3);
  await page.type("#search", some);
  if (await page.$eval("#all", b => !b.hidden)) await page.click("#all");
  check(JSON.stringify(await tableRows(page)) === JSON.stringify(all.filter(r => r.split("\t")[1].includes(some))),
        `${name}: the rows of the words with "${some}"`);
  await page.$eval("#search", s => { s.value = ""; s.dispatchEvent(new Event("input")); });

  await page.click("th button[data-sort=count]");
  const counts = (await tableRows(page)).map(r => Number(r.split("\t")[0]));
  check(counts.every((c, i) => i === 0 || counts[i - 1] <= c), `${name}: sorted by count, lowest first`);
  await page.click("th button[data-sort=count]");

  // A row leads to the word's first place in the text.
  const row = all.findLast(r => true).split("\t");
  await page.$eval("#search", (s, w) => { s.value = w; s.dispatchEvent(new Event("input")); }, row[1]);
  await page.click("#table tbody tr");
  const place = await page.evaluate(() => {
    const spans = [...document.querySelectorAll("#text .w")];
    const current = document.querySelector("#text .current");
    return {at: spans.indexOf(current), first: spans.findIndex(s => s.textContent.toLowerCase() ===
                                                                    current.textContent.toLowerCase()),
            word: current.textContent.toLowerCase(), focused: document.activeElement === current};
  });
  check(place.word === row[1] && place.at === place.first && place.focused,
        `${name}: the row of ${row[1]} leads to its first place`, JSON.stringify(place));
  await page.$eval("#search", s => { s.value = ""; s.dispatchEvent(new Event("input")); });
}

// The words marked guessed in the text are those whose block holds guesses, and only with
// --guess; a guess's row in the table is marked as one.
async function checkGuessMarks(page, blocks, c) {
  const marked = await page.$$eval("#text .w", spans => [...new Set(
      spans.filter(s => s.classList.contains("g")).map(s => s.textContent.toLowerCase()))].sort());
  const guessed = [...blocks].filter(([, lines]) => lines.some(l => l.mark === "-???-")).map(([w]) => w).sort();
  check(JSON.stringify(marked) === JSON.stringify(guessed) && (guessed.length > 0) === Boolean(c.guessed),
        `${c.name}: the words marked guessed are those given guesses`, `${marked} / ${guessed}`);
  const rows = await page.$$eval("#table tbody tr.guess", trs => trs.map(r => r.cells[4].textContent + r.cells[5].textContent));
  check(rows.every(r => r === "guess0") && (rows.length > 0) === Boolean(c.guessed),
        `${c.name}: a guess's row is marked as one`, `${rows.length} rows`);
}

async function checkKeyboard(page, name) {
  await page.focus("#text");
  await page.keyboard.press("Home");
  await page.keyboard.press("ArrowRight");
  const second = await page.evaluate(() => ({
    current: document.querySelector("#text .current")?.textContent,
    wanted: document.querySelectorAll("#text .w")[1].textContent,
    title: document.querySelector("#tree .word-title")?.textContent ?? "",
  }));
  check(second.current === second.wanted && second.title.startsWith(second.wanted.toLowerCase()),
        `${name}: Home and → reach the second word and show its tree`, JSON.stringify(second));
}

// The folder of a run: the case's dictionary and rule book (the files of its data folder, or
// their bytes), and its text as in.txt.
function folderOf(c) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "page-test-"));
  for (const file of ["slovarh.txt", "pravila.txt"]) {
    if (c.files) fs.writeFileSync(path.join(folder, file), c.files[file]);
    else fs.copyFileSync(path.join(c.data, file), path.join(folder, file));
  }
  fs.writeFileSync(path.join(folder, "in.txt"), c.text);
  return folder;
}

// Before the page's own script runs, every breach of its Content-Security-Policy is kept.
const keepPolicyViolations = () => {
  window.policyViolations = [];
  document.addEventListener("securitypolicyviolation", event => window.policyViolations.push(
      `${event.violatedDirective} ${event.blockedURI} ${event.sample}`));
};

// The page's policy names its script and its style by their hashes and allows nothing inline
// otherwise, and nothing breached it.
async function checkPolicy(page, name) {
  const policy = await page.$eval("meta[http-equiv=Content-Security-Policy]", m => m.content);
  check(/^default-src 'none'; script-src 'sha256-[A-Za-z0-9+\/]{43}='; style-src 'sha256-[A-Za-z0-9+\/]{43}='$/.test(policy),
        `${name}: the policy names the script and the style by their hashes`, policy);
  const violations = await page.evaluate(() => window.policyViolations);
  check(violations.length === 0, `${name}: nothing breached the policy`, violations.join("; "));
}

// The folder's page, opened and drawn, with what it asked for beyond its file and its script's
// errors.
async function openPage(browser, folder) {
  const pageUrl = pathToFileURL(path.join(folder, "page.html")).href;
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 860});
  await page.evaluateOnNewDocument(keepPolicyViolations);
  const asked = [];
  await page.setRequestInterception(true);
  page.on("request", request => {
    if (request.url() === pageUrl) {
      request.continue();
    } else {
      asked.push(request.url());
      request.abort();
    }
  });
  const errors = [];
  page.on("pageerror", error => errors.push(String(error)));
  page.on("console", message => { if (message.type() === "error") errors.push(message.text()); });
  await page.goto(pageUrl, {waitUntil: "load"});
  await page.waitForFunction(() => document.body.dataset.ready === "yes", {timeout: 20000});
  return {page, asked, errors};
}

async function run(browser) {
  const starter = {name: "the starter text", args: [], text: fs.readFileSync(path.join(examples, "text.txt")),
                   data: examples, decode: b => new TextDecoder("ibm866").decode(b)};
  const cases = [
    starter,
    {name: "UTF-8, unknown words, debug mode",
     args: ["--utf8", "--max-forms=20000"],
     text: Buffer.concat([fs.readFileSync(path.join(examples, "utf8/text.txt")),
                          Buffer.from("Глокая куздра штеко будланула бокра и кудрячит бокрёнка.\r\n")]),
     data: path.join(examples, "utf8"), decode: b => b.toString("utf8"), debug: true},
    {name: "UTF-8, unknown words guessed",
     args: ["--utf8", "--guess"],
     text: Buffer.concat([fs.readFileSync(path.join(examples, "utf8/text.txt")),
                          Buffer.from("Глокая куздра штеко будланула бокра и кудрячит бокрёнка.\r\n")]),
     data: path.join(examples, "utf8"), decode: b => b.toString("utf8"), guessed: true},
  ];
  for (const c of cases) {
    const folder = folderOf(c);
    analyze(folder, c.args, c.debug);
    const {page, asked, errors} = await openPage(browser, folder);

    const blocks = blocksOf(c.decode(fs.readFileSync(path.join(folder, "out.txt"))));
    const words = await checkTrees(page, blocks, c.name);
    check(words > 10, `${c.name}: the text has its words`, `${words}`);
    await checkTable(page, fs.readFileSync(path.join(folder, "t.tsv"), "utf8"), c.name);
    await checkGuessMarks(page, blocks, c);
    await checkKeyboard(page, c.name);
    check(errors.length === 0, `${c.name}: the script ran without an error`, errors.join("; "));
    await checkPolicy(page, c.name);
    check(asked.length === 0, `${c.name}: the page asked for nothing beyond its file`, asked.join(" "));
    check(await page.$$eval("[src], [href]", found => found.length) === 0,
          `${c.name}: nothing in the page names another file`);

    if (shots) await screenshots(page, c, shots);
    await page.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
  await checkCut(browser, starter);
  await checkTreeCut(browser);
}

// A text longer than the page shows (the starter text again and again, past 1048576 characters):
// the note at the top says how many characters the page shows and the most it holds.
async function checkCut(browser, starter) {
  const limit = 1048576;
  const c = {...starter, name: "a text past the limit",
             text: Buffer.concat(Array(Math.ceil(limit / starter.text.length) + 1).fill(starter.text))};
  const folder = folderOf(c);
  analyze(folder, c.args, false);
  const {page, errors} = await openPage(browser, folder);
  const shown = JSON.parse(await page.$eval("#data", d => d.textContent)).shown;
  const note = await page.$eval("#cutNote", n => ({hidden: n.hidden, text: n.textContent}));
  check(shown > limit - 100 && shown <= limit, `${c.name}: the page shows the text up to the limit`, `${shown}`);
  check(!note.hidden && note.text.startsWith(`The text is longer than the page shows: it shows its first ${shown} ` +
                                             `characters (the page holds at most ${limit}, `),
        `${c.name}: the note says how much the page shows and holds`, JSON.stringify(note));
  check(errors.length === 0, `${c.name}: the script ran without an error`, errors.join("; "));
  await checkPolicy(page, c.name);
  await page.close();
  fs.rmSync(folder, {recursive: true, force: true});
}

// Three rules that each add a letter to any form feed each other, and the search of a word in
// debug mode meets as many forms as its bound lets it: the tree shows the first lines of the
// word's block, as many as the page holds of one word's tree, and says below the last that the
// rest of the run is left out, and how much.
async function checkTreeCut(browser) {
  const treeLines = 10000, maxForms = 12000;
  const c = {name: "rules that feed each other", args: ["--utf8", `--max-forms=${maxForms}`], debug: true,
             files: {"slovarh.txt": "кот x cat\r\n",
                     "pravila.txt": ["а", "б", "в"].map(l => `x......... * x......... *${l} .\r\n`).join("")},
             text: "Кот и мама.\r\n"};
  const folder = folderOf(c);
  analyze(folder, c.args, c.debug);
  const {page, errors} = await openPage(browser, folder);
  const block = blocksOf(fs.readFileSync(path.join(folder, "out.txt"), "utf8")).get("кот");
  await page.evaluate(() => document.querySelector("#text .w").click());
  const nodes = await treeNodes(page);
  check(block.length === maxForms && JSON.stringify(nodes.map(nodeKey)) ===
                                         JSON.stringify(block.slice(0, treeLines).map(nodeKey)),
        `${c.name}: the tree is the first ${treeLines} lines of the word's block`,
        `${nodes.length} nodes, ${block.length} lines`);
  const cut = await page.evaluate(() => {
    const note = document.querySelector("#tree .run > .cut");
    return note && {text: note.textContent, last: note === note.parentElement.lastElementChild,
                    afterTree: note.previousElementSibling?.tagName};
  });
  check(cut?.text === `The tree is cut here: the page holds at most ${treeLines} lines of a word's tree, and ` +
                      `leaves out the ${maxForms - treeLines} more of this run; outfile has every line.` &&
        cut.last && cut.afterTree === "UL",
        `${c.name}: below the tree, the note says where it is cut and how much is left out`, JSON.stringify(cut));
  check(errors.length === 0, `${c.name}: the script ran without an error`, errors.join("; "));
  await checkPolicy(page, c.name);
  await page.close();
  fs.rmSync(folder, {recursive: true, force: true});
}

// The README's pictures, of the debug run: a word's tree beside the text, and the table of the
// unknown words above the usage chart.
async function screenshots(page, c, dir) {
  if (!c.debug) return;
  fs.mkdirSync(dir, {recursive: true});
  await page.evaluate(() => {
    [...document.querySelectorAll("#text .w")].find(s => s.textContent === "братом").click();
    document.querySelector("#text").scrollTop = 0;
    window.scrollTo(0, 0);
  });
  await page.screenshot({path: path.join(dir, "page.png")});
  await page.click("#unknownOnly");
  await page.evaluate(() => document.querySelector("#tableTitle").scrollIntoView());
  await page.screenshot({path: path.join(dir, "page-table.png")});
}

withChromium(puppeteer, run).then(() => {
  console.log(`page test: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}, error => {
  console.log(`not ok - the page test stopped: ${error.stack || error}`);
  console.log(`page test: ${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
