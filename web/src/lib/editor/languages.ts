import { Compartment, type Extension } from '@codemirror/state';
import { ViewPlugin } from '@codemirror/view';
import type { IconName } from '$lib/kit/icons';

/** A line glyph of the kit, or a monochrome mark (a badge with the language's initials). */
export type LanguageGlyph = { line: IconName } | { mark: string };

export interface LanguageOption {
  value: string;
  label: string;
  token: string;
  icon?: LanguageGlyph;
}

const mark = (text: string): LanguageGlyph => ({ mark: text });
const line = (name: IconName): LanguageGlyph => ({ line: name });

const languages: LanguageOption[] = [
  { value: 'angular', label: 'Angular', token: 'ANGULAR', icon: mark('A') },
  { value: 'cmd', label: 'Batch', token: 'BAT', icon: { mark: '⊞' } },
  { value: 'c', label: 'C', token: 'C', icon: mark('C') },
  { value: 'csharp', label: 'C#', token: 'C#', icon: mark('C#') },
  { value: 'cpp', label: 'C++', token: 'C++', icon: mark('C++') },
  { value: 'clojure', label: 'Clojure', token: 'CLOJURE', icon: mark('λ') },
  { value: 'css', label: 'CSS', token: 'CSS', icon: mark('3') },
  { value: 'csv', label: 'CSV', token: 'CSV', icon: line('table') },
  { value: 'dart', label: 'Dart', token: 'DART', icon: mark('D') },
  { value: 'dockerfile', label: 'Dockerfile', token: 'DOCKER', icon: line('container') },
  { value: 'email', label: 'Email', token: 'EMAIL', icon: line('envelope') },
  { value: 'go', label: 'Go', token: 'GO', icon: mark('Go') },
  { value: 'html', label: 'HTML', token: 'HTML', icon: mark('5') },
  { value: 'java', label: 'Java', token: 'JAVA', icon: mark('J') },
  { value: 'javascript', label: 'JavaScript', token: 'JS', icon: mark('JS') },
  { value: 'jinja', label: 'Jinja', token: 'JINJA', icon: mark('{%') },
  { value: 'json', label: 'JSON', token: 'JSON', icon: mark('{}') },
  { value: 'jsonl', label: 'JSON Lines', token: 'JSONL', icon: mark('{}') },
  { value: 'kotlin', label: 'Kotlin', token: 'KOTLIN', icon: mark('K') },
  { value: 'markdown', label: 'Markdown', token: 'MD', icon: mark('M↓') },
  { value: 'nginx', label: 'Nginx', token: 'NGINX', icon: mark('N') },
  { value: 'objectivec', label: 'Objective-C', token: 'OBJ-C', icon: mark('C') },
  { value: 'objectivecpp', label: 'Objective-C++', token: 'OBJ-C++', icon: mark('C++') },
  { value: 'perl', label: 'Perl', token: 'PERL', icon: mark('Pl') },
  { value: 'php', label: 'PHP', token: 'PHP', icon: mark('php') },
  { value: 'powershell', label: 'PowerShell', token: 'PS1', icon: mark('>_') },
  { value: 'prompt', label: 'Prompt', token: 'PROMPT', icon: line('speech-bubble') },
  { value: 'python', label: 'Python', token: 'PY', icon: mark('Py') },
  { value: 'ruby', label: 'Ruby', token: 'RUBY', icon: mark('Rb') },
  { value: 'rust', label: 'Rust', token: 'RUST', icon: mark('R') },
  { value: 'sass', label: 'Sass', token: 'SASS', icon: mark('S') },
  { value: 'scala', label: 'Scala', token: 'SCALA', icon: mark('Sc') },
  { value: 'scss', label: 'SCSS', token: 'SCSS', icon: mark('S') },
  { value: 'shell', label: 'Shell', token: 'SH', icon: line('terminal') },
  { value: 'sql', label: 'SQL', token: 'SQL', icon: line('file-code') },
  { value: 'svelte', label: 'Svelte', token: 'SVELTE', icon: mark('S') },
  { value: 'swift', label: 'Swift', token: 'SWIFT', icon: mark('Sw') },
  { value: 'toml', label: 'TOML', token: 'TOML', icon: mark('T') },
  { value: 'typescript', label: 'TypeScript', token: 'TS', icon: mark('TS') },
  { value: 'vue', label: 'Vue', token: 'VUE', icon: mark('V') },
  { value: 'xml', label: 'XML', token: 'XML', icon: line('file-code') },
  { value: 'yaml', label: 'YAML', token: 'YAML', icon: mark('Y') }
];

const collator = new Intl.Collator();

/** "Auto Detect", "Plain text", then the 42 languages by label. */
export const languageCatalog: readonly LanguageOption[] = Object.freeze([
  { value: 'auto', label: 'Auto Detect', token: 'AUTO' },
  { value: 'text', label: 'Plain text', token: 'TXT', icon: line('file-text') },
  ...languages.sort((a, b) => collator.compare(a.label, b.label))
]);

export const languageOption = (value: string) => languageCatalog.find((option) => option.value === value);

type LanguageModes = typeof import('./languageModes');
let modes: LanguageModes | undefined;
let modesLoading: Promise<LanguageModes> | undefined;

/** Loads the language modes once; a language's support is its placeholder until they are here. */
export function loadLanguageModes(): Promise<LanguageModes> {
  modesLoading ??= import('./languageModes').then((loaded) => (modes = loaded));
  return modesLoading;
}

/**
 * The editor extensions for a language value; plain text (none) for anything unknown. The grammars
 * are not part of the start: until they have loaded, a language's support is a placeholder that puts
 * the real one in its place in the views showing it.
 */
export function languageSupportFor(value: string): Extension[] {
  if (modes) return modes.languageModeFor(value);
  if (value === 'text' || value === 'auto') return [];
  const slot = new Compartment();
  const placeholder = ViewPlugin.define((view) => {
    let live = true;
    loadLanguageModes().then((loaded) => {
      if (live) view.dispatch({ effects: slot.reconfigure(loaded.languageModeFor(value)) });
    });
    return { destroy: () => void (live = false) };
  });
  return [slot.of([]), placeholder];
}
