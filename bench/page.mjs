// The analyzer's page at scale: its size, the analyzer's time with and without --html, and in
// headless chromium the time to open the page (until its script has drawn everything) and to
// answer a click on a word (until the tree is painted), a filter of the table and a jump from a
// row. Medians; the texts come from bench/generate.py's fixed seeds.
//
//   node bench/page.mjs [ANALYZER]     (default: build-release/analyzer, else build/analyzer)
//
// Needs chromium and the browser test's packages: bash scripts/install-deps browser.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { withChromium } from "../tests/browser/chromium.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const puppeteer = createRequire(path.join(root, "tests/browser/package.json"))("puppeteer-core");
const analyzer = path.resolve(process.argv[2] ??
    [path.join(root, "build-release/analyzer"), path.join(root, "build/analyzer")].find(fs.existsSync));
const generate = (...args) => execFileSync("python3", [path.join(root, "bench/generate.py"), ...args]);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function seconds(args, cwd, runs = 5) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    execFileSync(analyzer, args, {cwd});
    times.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  return median(times);
}

// The workloads: a folder with the dictionary, the rules and text.txt.
function workloads(work) {
  const made = [];
  const starter = (name, make) => {
    const folder = path.join(work, name);
    fs.mkdirSync(folder);
    for (const file of ["slovarh.txt", "pravila.txt"]) fs.copyFileSync(path.join(root, "examples", file), path.join(folder, file));
    make(path.join(folder, "text.txt"));
    made.push({name, folder});
  };
  starter("1 MB of the second text's sentences, starter data", out => generate("mix", path.join(root, "bench/texts/second.utf8"), "1", out));
  const invented = path.join(work, "invented");
  fs.mkdirSync(invented);
  generate("invented", "1", invented);
  made.push({name: "1 MB of invented words (600 lemmas, 200 rules)", folder: invented});
  made.push({name: "the same in debug mode", folder: invented, debug: true});
  starter("5 MB of the second text's sentences, starter data", out => generate("mix", path.join(root, "bench/texts/second.utf8"), "5", out));
  return made;
}

async function measurePage(browser, file) {
  const url = pathToFileURL(file).href;
  const opens = [];
  let page;
  for (let i = 0; i < 3; i++) {
    if (page) await page.close();
    page = await browser.newPage();
    await page.setViewport({width: 1280, height: 900});
    const start = process.hrtime.bigint();
    await page.goto(url, {waitUntil: "load"});
    await page.waitForFunction(() => document.body.dataset.ready === "yes", {polling: "raf", timeout: 60000});
    // The first paint of what the script drew.
    await page.evaluate(() => new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done))));
    opens.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  // A click on words spread over the text (each scrolled to first, as a reader would), until the
  // next frame is painted.
  const clicks = await page.evaluate(async () => {
    const frame = () => new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)));
    const box = document.getElementById("text"), times = [];
    for (let i = 1; i <= 9; i++) {
      box.scrollTop = box.scrollHeight * i / 10;
      await frame();
      await frame();
      const place = box.getBoundingClientRect();
      const spans = [...document.querySelectorAll("#text .w")].filter(s => {
        const r = s.getBoundingClientRect();
        return r.top > place.top && r.bottom < place.bottom;
      });
      const start = performance.now();
      spans[Math.floor(spans.length / 2)].click();
      await frame();
      times.push(performance.now() - start);
    }
    return times;
  });
  const table = await page.evaluate(async () => {
    const frame = () => new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)));
    const box = document.getElementById("unknownOnly");
    let start = performance.now();
    box.click();
    await frame();
    const filter = performance.now() - start;
    box.click();
    await frame();
    const rows = document.querySelectorAll("#table tbody tr");
    start = performance.now();
    rows[rows.length - 1].click();
    await frame();
    return {filter, jump: performance.now() - start};
  });
  const facts = await page.evaluate(() => ({
    words: JSON.parse(document.getElementById("data").textContent).marks.length / 3,
    distinct: JSON.parse(document.getElementById("data").textContent).words.length,
    cut: !document.getElementById("cutNote").hidden,
  }));
  await page.close();
  return {open: median(opens), click: median(clicks) / 1000, worstClick: Math.max(...clicks) / 1000, ...table, ...facts};
}

const work = fs.mkdtempSync(path.join(fs.existsSync("/dev/shm") ? "/dev/shm" : os.tmpdir(), "page-bench-"));
await withChromium(puppeteer, async browser => {
  try {
    console.log(`analyzer: ${analyzer}; chromium ${(await browser.version())}`);
    console.log("| text | words shown / distinct | page | analyzer s | with --html s | open s | click s (worst) | filter s | jump s |");
    console.log("|---|---|---|---|---|---|---|---|---|");
    for (const load of workloads(work)) {
      const debug = load.debug ? ["/otlad"] : [];
      const plain = seconds(["--quiet", "--jobs=1", "text.txt", "out.txt", ...debug], load.folder);
      const html = seconds(["--quiet", "--jobs=1", "--html=page.html", "text.txt", "out.txt", ...debug], load.folder);
      const size = fs.statSync(path.join(load.folder, "page.html")).size;
      const m = await measurePage(browser, path.join(load.folder, "page.html"));
      console.log(`| ${load.name} | ${m.words} / ${m.distinct}${m.cut ? " (cut)" : ""} | ${(size / 1e6).toFixed(2)} MB | ` +
                  `${plain.toFixed(3)} | ${html.toFixed(3)} | ${m.open.toFixed(2)} | ${m.click.toFixed(3)} ` +
                  `(${m.worstClick.toFixed(3)}) | ${(m.filter / 1000).toFixed(3)} | ${(m.jump / 1000).toFixed(3)} |`);
    }
  } finally {
    fs.rmSync(work, {recursive: true, force: true});
  }
});
