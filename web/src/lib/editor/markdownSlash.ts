import {
  autocompletion,
  snippetCompletion,
  type Completion,
  type CompletionContext,
  type CompletionResult
} from '@codemirror/autocomplete';

export interface SlashCommand {
  snippet: string;
  label: string;
  iconData: string;
  detailText: string;
}

const svg = (body: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">${body}</svg>`;
const heading = (level: number) =>
  svg(`<path d="M4 12h8"/><path d="M4 18V6"/><path d="M12 18V6"/><text x="15" y="19" font-size="10" fill="currentColor" stroke="none">${level}</text>`);

const icons = {
  bold: svg('<path d="M6 12h9a4 4 0 0 1 0 8H7a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1h7a4 4 0 0 1 0 8"/>'),
  italic: svg('<path d="M19 4h-9"/><path d="M14 20H5"/><path d="M15 4 9 20"/>'),
  strike: svg('<path d="M16 4H9a3 3 0 0 0-2.83 4"/><path d="M14 12a4 4 0 0 1 0 8H6"/><path d="M4 12h16"/>'),
  quote: svg('<path d="M17 6H3"/><path d="M21 12H8"/><path d="M21 18H8"/><path d="M3 12v6"/>'),
  code: svg('<path d="m16 18 6-6-6-6"/><path d="m8 6-6 6 6 6"/>'),
  ul: svg('<path d="M8 6h13"/><path d="M8 12h13"/><path d="M8 18h13"/><path d="M3 6h.01"/><path d="M3 12h.01"/><path d="M3 18h.01"/>'),
  ol: svg('<path d="M10 6h11"/><path d="M10 12h11"/><path d="M10 18h11"/><path d="M4 6h1v4"/><path d="M4 10h2"/><path d="M6 18H4c0-1 2-2 2-3s-1-1.5-2-1"/>'),
  task: svg('<path d="m3 17 2 2 4-4"/><path d="m3 7 2 2 4-4"/><path d="M13 6h8"/><path d="M13 12h8"/><path d="M13 18h8"/>'),
  link: svg('<path d="M10 13a5 5 0 0 0 7.54.54l3-3a5 5 0 0 0-7.07-7.07l-1.72 1.71"/><path d="M14 11a5 5 0 0 0-7.54-.54l-3 3a5 5 0 0 0 7.07 7.07l1.71-1.71"/>'),
  image: svg('<rect width="18" height="18" x="3" y="3" rx="2"/><circle cx="9" cy="9" r="2"/><path d="m21 15-3.09-3.09a2 2 0 0 0-2.82 0L6 21"/>'),
  table: svg('<rect width="18" height="18" x="3" y="3" rx="2"/><path d="M3 9h18"/><path d="M3 15h18"/><path d="M12 3v18"/>'),
  hr: svg('<path d="M4 12h16"/>')
};

export const slashCommands: readonly SlashCommand[] = [
  ...[1, 2, 3, 4, 5, 6].map((level) => ({
    label: `/h${level}`,
    detailText: `Heading ${level}`,
    snippet: `${'#'.repeat(level)} \${}`,
    iconData: heading(level)
  })),
  { label: '/bold', detailText: 'Bold text', snippet: '**${text}**', iconData: icons.bold },
  { label: '/italic', detailText: 'Italic text', snippet: '*${text}*', iconData: icons.italic },
  { label: '/strike', detailText: 'Strikethrough', snippet: '~~${text}~~', iconData: icons.strike },
  { label: '/quote', detailText: 'Blockquote', snippet: '> ${}', iconData: icons.quote },
  { label: '/code', detailText: 'Code block', snippet: '```${language}\n${}\n```', iconData: icons.code },
  { label: '/ul', detailText: 'Bulleted list', snippet: '- ${}', iconData: icons.ul },
  { label: '/ol', detailText: 'Numbered list', snippet: '1. ${}', iconData: icons.ol },
  { label: '/task', detailText: 'Task list', snippet: '- [ ] ${}', iconData: icons.task },
  { label: '/link', detailText: 'Link', snippet: '[${text}](${url})', iconData: icons.link },
  { label: '/image', detailText: 'Image', snippet: '![${alt}](${url})', iconData: icons.image },
  {
    label: '/table',
    detailText: 'Table',
    snippet: '| ${Column 1} | ${Column 2} |\n| -------- | -------- |\n| ${Text}     | ${Text}     |',
    iconData: icons.table
  },
  { label: '/hr', detailText: 'Horizontal rule', snippet: '---\n', iconData: icons.hr }
];

type SlashCompletion = Completion & { iconData: string };

const options: SlashCompletion[] = slashCommands.map((command) => ({
  ...snippetCompletion(command.snippet, { label: command.label, detail: command.detailText, type: 'text' }),
  iconData: command.iconData
}));

/** Offers the formatting snippets while the text before the cursor is a slash and word characters. */
export function markdownSlashCommands(context: CompletionContext): CompletionResult | null {
  const typed = context.matchBefore(/\/\w*/);
  if (!typed) return null;
  return { from: typed.from, options, validFor: /^\/\w*$/ };
}

function renderIcon(completion: Completion): Node | null {
  const iconData = (completion as Partial<SlashCompletion>).iconData;
  if (!iconData) return null;
  const box = document.createElement('span');
  box.className = 'cm-autocomplete-option-icon';
  box.innerHTML = iconData;
  return box;
}

/** Markdown's only completion source, with each option's own icon in front of its label. */
export const markdownCompletion = autocompletion({
  icons: false,
  addToOptions: [{ render: renderIcon, position: 20 }],
  override: [markdownSlashCommands]
});
