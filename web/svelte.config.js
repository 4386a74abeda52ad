import adapter from '@sveltejs/adapter-static';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  kit: {
    // Single page served from memory by the program: every unknown path falls back to index.html.
    adapter: adapter({ pages: 'build', assets: 'build', fallback: 'index.html', precompress: false, strict: true }),
    // Module preloads are emitted as <link> tags so the only inline scripts are the theme and start scripts.
    output: { preloadStrategy: 'modulepreload' },
    version: { pollInterval: 0 }
  }
};

export default config;
