// The editors' language modes: Lezer grammars and legacy stream parsers, most of the editor's code by
// size. Loaded on first use (see languageSupportFor).
import { angular } from '@codemirror/lang-angular';
import { cpp } from '@codemirror/lang-cpp';
import { css } from '@codemirror/lang-css';
import { go } from '@codemirror/lang-go';
import { html } from '@codemirror/lang-html';
import { java } from '@codemirror/lang-java';
import { javascript } from '@codemirror/lang-javascript';
import { jinja } from '@codemirror/lang-jinja';
import { json } from '@codemirror/lang-json';
import { markdown } from '@codemirror/lang-markdown';
import { php } from '@codemirror/lang-php';
import { python } from '@codemirror/lang-python';
import { rust } from '@codemirror/lang-rust';
import { sass } from '@codemirror/lang-sass';
import { sql, StandardSQL } from '@codemirror/lang-sql';
import { vue } from '@codemirror/lang-vue';
import { xml } from '@codemirror/lang-xml';
import { yaml } from '@codemirror/lang-yaml';
import { StreamLanguage, type StreamParser } from '@codemirror/language';
import { csharp, dart, kotlin, objectiveC, objectiveCpp, scala } from '@codemirror/legacy-modes/mode/clike';
import { dockerFile } from '@codemirror/legacy-modes/mode/dockerfile';
import { nginx } from '@codemirror/legacy-modes/mode/nginx';
import { perl } from '@codemirror/legacy-modes/mode/perl';
import { powerShell } from '@codemirror/legacy-modes/mode/powershell';
import { ruby } from '@codemirror/legacy-modes/mode/ruby';
import { shell } from '@codemirror/legacy-modes/mode/shell';
import { swift } from '@codemirror/legacy-modes/mode/swift';
import { toml } from '@codemirror/legacy-modes/mode/toml';
import type { Extension } from '@codemirror/state';
import { clojure } from '@nextjournal/lang-clojure';
import { svelte } from '@replit/codemirror-lang-svelte';
import { csvLanguageMode } from './columnColouring';
import { jsonArrayIndexBadges, jsonFoldSummaries, jsonKeyPathTooltip } from './jsonAids';
import { markdownBounds } from './markdownBounds';
import { markdownCompletion } from './markdownSlash';

const streamModes: Record<string, StreamParser<unknown>> = {
  shell, cmd: shell, dockerfile: dockerFile, nginx, perl, powershell: powerShell, ruby, swift, toml,
  kotlin, objectivec: objectiveC, objectivecpp: objectiveCpp, csharp, scala, dart
} as Record<string, StreamParser<unknown>>;

const grammars: Record<string, () => Extension> = {
  json: () => [json(), jsonArrayIndexBadges, jsonFoldSummaries, jsonKeyPathTooltip],
  javascript: () => javascript({ jsx: true }),
  typescript: () => javascript({ jsx: true, typescript: true }),
  python: () => python(),
  css: () => css(),
  yaml: () => yaml(),
  java: () => java(),
  go: () => go(),
  rust: () => rust(),
  clojure: () => clojure(),
  c: () => cpp(),
  cpp: () => cpp(),
  html: () => html(),
  xml: () => xml(),
  vue: () => vue(),
  svelte: () => svelte(),
  angular: () => angular({ base: html({ selfClosingTags: true }) }),
  jinja: () => jinja(),
  php: () => php(),
  sql: () => sql({ dialect: StandardSQL }),
  sass: () => sass({ indented: true }),
  scss: () => sass(),
  markdown: () => [markdown({ extensions: markdownBounds }), markdownCompletion],
  csv: csvLanguageMode
};
grammars.jsonl = grammars.json;

/** The editor extensions for a language value; plain text (none) for anything unknown. */
export function languageModeFor(value: string): Extension[] {
  const grammar = grammars[value];
  if (grammar) return [grammar()];
  const mode = streamModes[value];
  return mode ? [StreamLanguage.define(mode)] : [];
}
