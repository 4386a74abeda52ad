import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig(({ mode }) => ({
  plugins: [tailwindcss(), sveltekit()],
  build: {
    // The page is embedded in the program; keep every asset a file of its own.
    assetsInlineLimit: 0,
    reportCompressedSize: false
  },
  // Tests mount components, which needs Svelte's browser build.
  resolve: mode === 'test' ? { conditions: ['browser'] } : undefined,
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'jsdom',
    setupFiles: ['src/test-setup.ts'],
    restoreMocks: true,
    // The font test reads the font faces as text.
    css: { include: [/fonts\.css/] },
    // ctest runs this beside the gui tests and the fuzz run: module loading alone can outlast 5 s
    testTimeout: 30000
  }
}));
