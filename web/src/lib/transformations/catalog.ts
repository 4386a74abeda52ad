import { languageOption, type LanguageGlyph } from '$lib/editor/languages';

/** One transformation of the palette; the catalogue lists them in the core's action order. */
export interface TransformationEntry {
  id: string;
  title: string;
  description: string;
  keywords: string[];
  fileTypes: string[];
  supportsSelection: boolean;
  outputLanguage?: string;
  applyMode?: 'insert';
  icon?: LanguageGlyph;
}

type Extras = Partial<Pick<TransformationEntry, 'fileTypes' | 'supportsSelection' | 'outputLanguage' | 'applyMode' | 'icon'>>;

const textFamilies = new Set(['text', 'url', 'security', 'encoding', 'hash', 'checksum', 'time', 'generate', 'convert', 'stats']);

// The family's own file type: the identifier's prefix, or "text" for the families of plain text.
function familyFileType(id: string): string {
  const family = id.slice(0, id.indexOf('.'));
  return textFamilies.has(family) ? 'text' : family;
}

const mark = (text: string): LanguageGlyph => ({ mark: text });

function entry(id: string, title: string, description: string, keywords: string, extras: Extras = {}): TransformationEntry {
  return {
    id,
    title,
    description,
    keywords: keywords.split(' '),
    fileTypes: extras.fileTypes ?? [familyFileType(id)],
    supportsSelection: extras.supportsSelection ?? true,
    outputLanguage: extras.outputLanguage,
    applyMode: extras.applyMode,
    icon: extras.icon
  };
}

const wholeDocument = { supportsSelection: false };

export const transformationCatalog: readonly TransformationEntry[] = [
  entry('json.format', 'Format JSON', 'Pretty-print JSON with the document indentation.', 'json format pretty indent beautify'),
  entry('json.minify', 'Minify JSON', 'Remove all insignificant whitespace from JSON.', 'json minify compact whitespace'),
  entry('json.validate', 'Validate JSON', 'Check whether the text is valid JSON and say why not.', 'json validate check lint syntax'),
  entry('json.lines-to-array', 'JSON Lines to JSON Array', 'Parse each nonblank line as JSON and combine the values into one formatted array.', 'json jsonl ndjson lines array convert', { fileTypes: ['jsonl', 'json', 'text'], outputLanguage: 'json' }),
  entry('json.array-to-lines', 'JSON Array to JSON Lines', 'Convert a top-level JSON array to one compact JSON value per line.', 'json jsonl ndjson lines array convert', { outputLanguage: 'jsonl' }),
  entry('json.sort-keys', 'Sort JSON Keys', 'Sort the keys of every JSON object alphabetically.', 'json sort keys order alphabetical'),
  entry('json.to-typescript', 'JSON to TypeScript', 'Infer TypeScript declarations from strict JSON using Root as the top-level name.', 'json typescript interface type generate convert', { outputLanguage: 'typescript' }),
  entry('sql.format', 'Format SQL', 'Lay out SQL statements with keywords and clauses on their own lines.', 'sql format query pretty indent'),
  entry('javascript.format', 'Format JavaScript', 'Reformat JavaScript code with the document indentation.', 'javascript js format pretty indent'),
  entry('typescript.format', 'Format TypeScript', 'Reformat TypeScript code with the document indentation.', 'typescript ts format pretty indent'),
  entry('css.format', 'Format CSS', 'Reformat CSS rules with one declaration per line.', 'css format style pretty indent'),
  entry('html.format', 'Format HTML', 'Reformat HTML markup with nested elements indented.', 'html format markup pretty indent'),
  entry('svelte.format', 'Format Svelte', 'Reformat a Svelte component, its script, markup and style.', 'svelte format component pretty indent'),
  entry('yaml.format', 'Format YAML', 'Reformat YAML with consistent indentation.', 'yaml yml format pretty indent'),
  entry('markdown.format', 'Format Markdown', 'Normalise Markdown headings, lists and spacing.', 'markdown md format pretty normalize'),
  entry('toml.format', 'Format TOML', 'Reformat TOML tables and key-value pairs.', 'toml format config pretty indent'),
  entry('xml.format', 'Format XML', 'Pretty-print XML with nested elements indented.', 'xml format markup pretty indent'),
  entry('xml.minify', 'Minify XML', 'Remove whitespace between XML elements.', 'xml minify compact whitespace'),
  entry('xml.validate', 'Validate XML', 'Check whether the text is well-formed XML and say why not.', 'xml validate check well-formed syntax'),
  entry('json.keys-camel-case', 'Keys to camelCase', 'Rename every JSON key to camelCase, keeping layout and comments.', 'json keys camel case rename'),
  entry('json.keys-snake-case', 'Keys to snake_case', 'Rename every JSON key to snake_case, keeping layout and comments.', 'json keys snake case rename'),
  entry('json.keys-kebab-case', 'Keys to kebab-case', 'Rename every JSON key to kebab-case, keeping layout and comments.', 'json keys kebab case rename'),
  entry('json.keys-title-case', 'Keys to Title Case', 'Rename every JSON key to Title Case, keeping layout and comments.', 'json keys title case rename'),
  entry('json.keys-sponge-case', 'Keys to sPoNgE cAsE', 'Alternate the letter case of every JSON key.', 'json keys sponge case mocking'),
  entry('text.trim-trailing-whitespace', 'Trim Trailing Whitespace', 'Remove spaces and tabs at the end of every line.', 'text trim trailing whitespace cleanup', { icon: mark('¶') }),
  entry('text.collapse-blank-lines', 'Collapse Blank Lines', 'Reduce repeated blank lines to a single empty line.', 'text spacing blank lines cleanup', { ...wholeDocument, icon: mark('¶') }),
  entry('csv.to-json', 'CSV to JSON', 'Convert CSV to a JSON array of objects, using the first row as headers. Delimiter is auto-detected.', 'csv json convert array objects table', { ...wholeDocument, outputLanguage: 'json' }),
  entry('json.to-csv', 'JSON to CSV', 'Convert a JSON array of objects to CSV, using object keys as headers.', 'json csv convert table array objects', { ...wholeDocument, outputLanguage: 'csv' }),
  entry('json.to-yaml', 'JSON to YAML', 'Convert JSON to YAML. Accepts the same JSON-with-comments and trailing-comma input supported by other JSON actions.', 'json yaml yml convert markup', { ...wholeDocument, outputLanguage: 'yaml' }),
  entry('yaml.to-json', 'YAML to JSON', 'Convert YAML to pretty-printed JSON.', 'yaml yml json convert markup', { ...wholeDocument, outputLanguage: 'json' }),
  entry('text.trim', 'Trim Whitespace', 'Remove whitespace at the start and end of the text.', 'text trim whitespace strip cleanup', { icon: mark('¶') }),
  entry('text.uppercase', 'Uppercase', 'Convert every letter to upper case.', 'text uppercase upper case capitals', { icon: mark('AB') }),
  entry('text.lowercase', 'Lowercase', 'Convert every letter to lower case.', 'text lowercase lower case small', { icon: mark('ab') }),
  entry('text.reverse-lines', 'Reverse Lines', 'Reverse the order of lines in the document.', 'text reverse lines order flip', { ...wholeDocument, icon: mark('¶') }),
  entry('text.reverse-string', 'Reverse String', 'Reverse the characters of the text.', 'text reverse string characters flip', { icon: mark('⇄') }),
  entry('text.markdown-quote', 'Add Markdown Quote', "Prefix every line with '> ' to format the text as a Markdown blockquote.", 'text markdown quote blockquote', { fileTypes: ['text', 'markdown'], icon: mark('>') }),
  entry('text.rot13', 'ROT13', 'Rotate every ASCII letter by thirteen places.', 'text rot13 cipher rotate obfuscate', { icon: mark('13') }),
  entry('text.add-slashes', 'Add Slashes', 'Escape quotes, backslashes and control characters with backslashes.', 'text escape slashes backslash quotes', { icon: mark('\\') }),
  entry('text.remove-slashes', 'Remove Slashes', 'Turn backslash escape sequences back into the characters they stand for.', 'text unescape slashes backslash quotes', { icon: mark('\\') }),
  entry('text.sort-lines', 'Sort Lines', 'Sort all lines alphabetically in ascending order.', 'text sort lines alphabetical order', { ...wholeDocument, icon: mark('¶') }),
  entry('text.remove-duplicate-lines', 'Remove Duplicate Lines', 'Remove repeated lines, keeping the first occurrence of each. Reports how many were removed.', 'text deduplicate unique lines duplicates', { ...wholeDocument, icon: mark('¶') }),
  entry('text.collapse-lines', 'Collapse Lines', 'Join all lines into a single line separated by spaces.', 'text collapse join lines single', { ...wholeDocument, icon: mark('¶') }),
  entry('text.camel-case', 'camelCase', 'Join the words of each line in camelCase.', 'text camel case identifier words', { icon: mark('aA') }),
  entry('text.snake-case', 'snake_case', 'Join the words of each line in snake_case.', 'text snake case identifier underscore', { icon: mark('a_') }),
  entry('text.kebab-case', 'kebab-case', 'Join the words of each line in kebab-case.', 'text kebab case identifier dash', { icon: mark('a-') }),
  entry('text.title-case', 'Title Case', 'Capitalise the first letter of every word.', 'text title case capitalize words', { icon: mark('Aa') }),
  entry('text.sponge-case', 'sPoNgE cAsE', 'Alternate the case of the letters.', 'text sponge case mocking alternate', { icon: mark('aA') }),
  entry('url.encode', 'URL Encode', 'Percent-encode the text for use in a URL component.', 'url encode percent escape uri', { icon: mark('%') }),
  entry('url.decode', 'URL Decode', 'Decode percent-encoded characters of a URL.', 'url decode percent unescape uri', { icon: mark('%') }),
  entry('url.query-to-json', 'Query String to JSON', 'Convert a URL query string to JSON, preserving repeated keys as arrays.', 'url query parameters json parse convert', { outputLanguage: 'json', icon: mark('?') }),
  entry('url.json-to-query', 'JSON to Query String', 'Convert a flat JSON object of scalar values or scalar arrays to a URL query string.', 'url query parameters json stringify convert', { fileTypes: ['json'], outputLanguage: 'text', icon: mark('?') }),
  entry('security.url-defang', 'URL Defang', 'Make URLs and addresses unclickable, as in hxxps://example[.]com.', 'security defang url ioc safe', { icon: mark('[.]') }),
  entry('security.url-refang', 'URL Refang', 'Turn defanged URLs and addresses back into working ones.', 'security refang url ioc restore', { icon: mark('[.]') }),
  entry('encoding.base64-encode', 'Base64 Encode', 'Encode the text as standard Base64.', 'base64 encode binary text', { icon: mark('64') }),
  entry('encoding.base64-decode', 'Base64 Decode', 'Decode standard Base64 back to text.', 'base64 decode binary text', { icon: mark('64') }),
  entry('encoding.base64url-encode', 'Base64URL Encode', 'Encode the text as URL-safe Base64 without padding.', 'base64url encode url safe', { icon: mark('64') }),
  entry('encoding.base64url-decode', 'Base64URL Decode', 'Decode URL-safe Base64 back to text.', 'base64url decode url safe', { icon: mark('64') }),
  entry('encoding.html-encode', 'HTML Entity Encode', 'Encode HTML-sensitive characters while preserving other Unicode text.', 'html entity entities encode escape', { fileTypes: ['text', 'html', 'xml'], icon: mark('&') }),
  entry('encoding.html-decode', 'HTML Entity Decode', 'Decode standard named and numeric HTML entities.', 'html entity entities decode unescape', { fileTypes: ['text', 'html', 'xml'], icon: mark('&') }),
  entry('encoding.gzip-to-base64', 'GZip Text to Base64', 'Compress the text with gzip and encode the result as Base64.', 'gzip compress base64 encode', { icon: mark('gz') }),
  entry('encoding.gzip-from-base64', 'Base64 GZip to Text', 'Decode Base64 and decompress the gzip data to text.', 'gzip decompress base64 decode', { icon: mark('gz') }),
  entry('encoding.jwt-decode', 'Decode JWT (Unverified)', 'Decode JWT header and payload JSON without verifying the signature.', 'jwt token decode claims api unverified', { outputLanguage: 'json', icon: mark('JWT') }),
  entry('hash.sha-256', 'SHA-256 Hash', 'Replace the text with its SHA-256 digest in hexadecimal.', 'hash sha256 sha digest checksum', { icon: mark('#') }),
  entry('hash.sha-512', 'SHA-512 Hash', 'Replace the text with its SHA-512 digest in hexadecimal.', 'hash sha512 sha digest checksum', { icon: mark('#') }),
  entry('checksum.crc32', 'CRC32 Checksum', 'Replace the text with its CRC-32 checksum in hexadecimal.', 'checksum crc32 crc hash', { icon: mark('#') }),
  entry('hash.sha-1', 'SHA-1 Hash (Legacy)', 'Replace the text with its SHA-1 digest; not for security.', 'hash sha1 sha digest legacy', { icon: mark('#') }),
  entry('hash.md5', 'MD5 Hash (Legacy)', 'Replace the text with its MD5 digest; not for security.', 'hash md5 digest checksum legacy', { icon: mark('#') }),
  entry('time.unix-seconds-to-rfc3339', 'Unix Seconds to RFC 3339 UTC', 'Convert a Unix timestamp in seconds to an RFC 3339 UTC date and time.', 'time unix epoch seconds rfc3339 date', { icon: mark('⏱') }),
  entry('time.unix-milliseconds-to-rfc3339', 'Unix Milliseconds to RFC 3339 UTC', 'Convert a Unix timestamp in milliseconds to an RFC 3339 UTC date and time.', 'time unix epoch milliseconds rfc3339 date', { icon: mark('⏱') }),
  entry('time.rfc3339-to-unix-seconds', 'RFC 3339 to Unix Seconds', 'Convert an RFC 3339 date and time to Unix seconds.', 'time rfc3339 iso date unix seconds', { icon: mark('⏱') }),
  entry('time.rfc3339-to-unix-milliseconds', 'RFC 3339 to Unix Milliseconds', 'Convert an RFC 3339 date and time to Unix milliseconds.', 'time rfc3339 iso date unix milliseconds', { icon: mark('⏱') }),
  entry('generate.uuid-v4', 'Insert UUID v4', 'Replace the selection or insert one random UUID at the cursor.', 'generate uuid guid v4 random identifier', { applyMode: 'insert', icon: mark('ID') }),
  entry('generate.uuid-v7', 'Insert UUID v7', 'Replace the selection or insert one time-ordered UUID at the cursor.', 'generate uuid guid v7 time-ordered identifier', { applyMode: 'insert', icon: mark('ID') }),
  entry('convert.ascii-to-hex', 'ASCII to Hex', 'Write every byte of the text as two hexadecimal digits.', 'convert hex hexadecimal bytes encode', { icon: mark('0x') }),
  entry('convert.hex-to-ascii', 'Hex to ASCII', 'Decode pairs of hexadecimal digits back to text.', 'convert hex hexadecimal bytes decode', { icon: mark('0x') }),
  entry('convert.decimal-to-binary', 'Decimal to Binary', 'Convert each decimal number line to binary.', 'convert decimal binary number base', { icon: mark('01') }),
  entry('convert.binary-to-decimal', 'Binary to Decimal', 'Convert each binary number line to decimal.', 'convert binary decimal number base', { icon: mark('01') }),
  entry('convert.decimal-to-hex', 'Decimal to Hex', 'Convert each decimal number line to hexadecimal.', 'convert decimal hex hexadecimal number base', { icon: mark('0x') }),
  entry('convert.hex-to-decimal', 'Hex to Decimal', 'Convert each hexadecimal number line to decimal.', 'convert hex hexadecimal decimal number base', { icon: mark('0x') }),
  entry('stats.count-characters', 'Count Characters', 'Count the characters of the text, line breaks included.', 'stats count characters length', { icon: mark('Σ') }),
  entry('stats.count-lines', 'Count Lines', 'Count the lines of the text.', 'stats count lines length', { icon: mark('Σ') }),
  entry('stats.count-words', 'Count Words', 'Count the words of the text, separated by whitespace.', 'stats count words length', { icon: mark('Σ') })
];

const byId = new Map(transformationCatalog.map((item) => [item.id, item]));
const fileTypesWithEntries = new Set(transformationCatalog.flatMap((item) => item.fileTypes));

export function findTransformation(id: string): TransformationEntry | undefined {
  return byId.get(id);
}

export function hasTransformationsFor(fileType: string): boolean {
  return fileTypesWithEntries.has(fileType);
}

/** The entry's own glyph, else the language icon of its first file type; undefined means the default. */
export function iconForEntry(item: TransformationEntry): LanguageGlyph | undefined {
  return item.icon ?? languageOption(item.fileTypes[0])?.icon;
}
